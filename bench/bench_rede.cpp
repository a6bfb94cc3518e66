// The same synthetic month generated three ways, side by side: embedded, over
// TCP to the Firebird server on 127.0.0.1:3099, and over TCP through a relay
// that delays every packet by 0.25 ms each way (a store's LAN). Prints the
// documents per second, the ERP statement executions and the peak memory.
//   bench_rede [--nfe N] [--nfce N] [--atraso-us N] [--erp FILE]
// The server must be running: scripts/firebird-servidor start DIR.
#include "ApoioBench.h"
#include "GeradorErp.h"
#include "generation/IRetornoGeracao.h"
#include "generation/TGeracaoSped.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A TCP relay on 127.0.0.1 to the server's port: each chunk read is held for
// the delay before it is passed on, in both directions.
class Relay
{
public:
    Relay(int portaDestino, int atrasoUs) : m_destino(portaDestino), m_atraso(atrasoUs)
    {
        m_escuta = ::socket(AF_INET, SOCK_STREAM, 0);
        int um = 1;
        ::setsockopt(m_escuta, SOL_SOCKET, SO_REUSEADDR, &um, sizeof um);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        ::bind(m_escuta, reinterpret_cast<sockaddr *>(&a), sizeof a);
        ::listen(m_escuta, 8);
        socklen_t n = sizeof a;
        ::getsockname(m_escuta, reinterpret_cast<sockaddr *>(&a), &n);
        m_porta = ntohs(a.sin_port);
        std::thread([this] { Aceita(); }).detach();
    }
    int Porta() const { return m_porta; }

private:
    void Aceita()
    {
        for (;;) {
            const int cliente = ::accept(m_escuta, nullptr, nullptr);
            if (cliente < 0)
                return;
            const int servidor = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            a.sin_port = htons(uint16_t(m_destino));
            if (::connect(servidor, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
                ::close(cliente);
                ::close(servidor);
                continue;
            }
            int um = 1;
            ::setsockopt(cliente, IPPROTO_TCP, TCP_NODELAY, &um, sizeof um);
            ::setsockopt(servidor, IPPROTO_TCP, TCP_NODELAY, &um, sizeof um);
            std::thread([=, this] { Passa(cliente, servidor); }).detach();
            std::thread([=, this] { Passa(servidor, cliente); }).detach();
        }
    }
    void Passa(int de, int para)
    {
        char buf[65536];
        for (;;) {
            const ssize_t n = ::read(de, buf, sizeof buf);
            if (n <= 0)
                break;
            std::this_thread::sleep_for(std::chrono::microseconds(m_atraso));
            ssize_t feito = 0;
            while (feito < n) {
                const ssize_t w = ::write(para, buf + feito, size_t(n - feito));
                if (w <= 0)
                    return;
                feito += w;
            }
        }
        ::shutdown(para, SHUT_WR);
    }

    int m_escuta = -1;
    int m_porta = 0;
    int m_destino;
    int m_atraso;
};

struct Medida
{
    qint64 ms = 0;
    qint64 execucoes = 0;
    bool ok = false;
};

Medida Gera(const QString &arquivo, const QString &servidor, const QString &porta, int ano)
{
    QTemporaryDir dir;
    TOpcoesGeracao op;
    op.DataInicial = QDate(ano, 1, 1).toString("dd/MM/yyyy");
    op.DataFinal = QDate(ano, 1, 31).toString("dd/MM/yyyy");
    op.PastaBase = dir.filePath("base");
    op.PastaSaida = dir.filePath("saida");
    op.Erp.Banco = arquivo;
    op.Erp.Servidor = servidor;
    op.Erp.Porta = porta;
    op.Erp.Usuario = "SYSDBA";
    op.Erp.Senha = qEnvironmentVariable("ISC_PASSWORD", "masterkey");
    RetornoMudo retorno;
    QElapsedTimer t;
    t.start();
    const TResultadoGeracao r = ExecutaComoTrabalho(op, retorno);
    Medida m;
    m.ms = t.elapsed();
    m.execucoes = r.execucoesErp;
    m.ok = r.gerado();
    if (!m.ok)
        std::fprintf(stderr, "no file: %s\n", qPrintable(r.mensagem));
    return m;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    const QCommandLineOption nfe("nfe", "NF-e", "N", "20000");
    const QCommandLineOption nfce("nfce", "NFC-e", "N", "30000");
    const QCommandLineOption atraso("atraso-us", "delay of the relay per packet and direction", "N", "250");
    const QCommandLineOption erp("erp", "ERP file to reuse", "FILE");
    p.addOptions({nfe, nfce, atraso, erp});
    p.addHelpOption();
    p.process(app);

    TEscalaErp escala;
    escala.nfe = p.value(nfe).toInt();
    escala.nfce = p.value(nfce).toInt();
    QTemporaryDir dir;
    const QString arquivo = p.isSet(erp) ? QFileInfo(p.value(erp)).absoluteFilePath() : dir.filePath("ERP.FDB");
    if (!QFileInfo::exists(arquivo))
        GeraErpSintetico(arquivo, escala);
    const int documentos = escala.nfe + escala.nfce;

    Relay relay(3099, p.value(atraso).toInt());
    const Medida embarcado = Gera(arquivo, QString(), QString(), escala.ano);
    const Medida tcp = Gera(arquivo, "127.0.0.1", "3099", escala.ano);
    const Medida lan = Gera(arquivo, "127.0.0.1", QString::number(relay.Porta()), escala.ano);

    auto linha = [&](const char *nome, const Medida &m) {
        std::printf("%-34s %9lld ms %9.0f documents/s %6lld statements %s\n", nome, static_cast<long long>(m.ms),
                    documentos * 1000.0 / qMax<qint64>(m.ms, 1), static_cast<long long>(m.execucoes),
                    m.ok ? "" : "(FAILED)");
    };
    std::printf("documents: %d (%d NF-e, %d NFC-e)\n", documentos, escala.nfe, escala.nfce);
    linha("embedded", embarcado);
    linha("TCP 127.0.0.1:3099", tcp);
    const QString nomeLan = QStringLiteral("TCP + %1 us each way").arg(p.value(atraso));
    linha(qPrintable(nomeLan), lan);
    std::printf("TCP / embedded: %.2f   LAN / embedded: %.2f\n", double(embarcado.ms) / qMax<qint64>(tcp.ms, 1),
                double(embarcado.ms) / qMax<qint64>(lan.ms, 1));
    std::printf("peak memory: %ld MiB\n", PicoMemoriaKb() / 1024);
    return 0;
}
