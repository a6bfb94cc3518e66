// The terms of opening and closing of each volume of a book, on a sheet of
// their own: the book's name and number, the volume and its sheets, the
// establishment (name, address, IE, CNPJ), what the book covers, the place
// and date, and the lines for the taxpayer's and the accountant's signatures.
#include "livros/CorpoLivros.h"

using namespace FormatoLivro;

namespace {

QString Folhas(int primeira, int ultima)
{
    const int n = ultima - primeira + 1;
    return n == 1 ? QStringLiteral("1 folha, numerada %1").arg(primeira)
                  : QStringLiteral("%1 folhas numeradas de %2 a %3").arg(n).arg(primeira).arg(ultima);
}

} // namespace

PaginaLivro::Termo CorpoLivros::Termos(const QString &livro, const ResumoEfd &r, const QString &referencia)
{
    const EmpresaLivro e = r.empresa;
    const int numero = r.numeroLivro;
    return [=](PaginaLivro &p, bool abertura, int volume, int primeira, int ultima) {
        const QString ie = e.ie.isEmpty() ? QStringLiteral("não informada") : e.ie;
        p.Espaco(30);
        p.Texto(abertura ? QStringLiteral("TERMO DE ABERTURA") : QStringLiteral("TERMO DE ENCERRAMENTO"), true, 12);
        p.Espaco(10);
        p.Texto(QStringLiteral("%1: este livro, %2 nº %3, volume %4, da empresa %5, CNPJ/CPF %6, inscrição estadual %7, "
                               "%8, contém %9.")
                    .arg(abertura ? QStringLiteral("Termo de abertura") : QStringLiteral("Termo de encerramento"), livro)
                    .arg(numero)
                    .arg(volume)
                    .arg(e.nome, Documento(e.cnpj), ie, referencia, Folhas(primeira, ultima)),
                true, 9);
        p.Espaco(10);
        p.Texto(abertura ? QStringLiteral("As folhas deste volume servem ao lançamento das operações do estabelecimento "
                                          "abaixo identificado, escrituradas por sistema eletrônico de processamento de "
                                          "dados a partir da Escrituração Fiscal Digital (EFD ICMS/IPI).")
                         : QStringLiteral("Encerra-se este volume com as folhas acima, em que foram lançadas as operações "
                                          "do estabelecimento abaixo identificado."),
                false, 9);
        p.Espaco(8);
        const QString municipio = e.codMun.isEmpty() ? e.uf : QStringLiteral("município %1 (IBGE) - %2").arg(e.codMun, e.uf);
        for (const QString &linha :
             {QStringLiteral("Livro: %1 nº %2, volume %3").arg(livro).arg(numero).arg(volume),
              QStringLiteral("Contribuinte: %1").arg(e.nome),
              QStringLiteral("Endereço: %1 - %2").arg(e.endereco.isEmpty() ? QStringLiteral("não informado") : e.endereco,
                                                      municipio),
              QStringLiteral("Inscrição estadual: %1    CNPJ/CPF: %2").arg(ie, Documento(e.cnpj)),
              QStringLiteral("Período de escrituração: %1").arg(Periodo(e))})
            p.Texto(linha, false, 9);
        p.Espaco(12);
        p.Texto(QStringLiteral("Local e data: %1, %2").arg(municipio, Data(abertura ? e.inicio : e.fim)), false, 9);
        QList<QStringList> assinaturas{{e.nome, QStringLiteral("Contribuinte"),
                                        QStringLiteral("CNPJ/CPF %1").arg(Documento(e.cnpj))}};
        if (!e.contador.isEmpty())
            assinaturas << QStringList{e.contador,
                                       QStringLiteral("Contabilista, CRC %1").arg(e.crcContador.isEmpty()
                                                                                   ? QStringLiteral("não informado")
                                                                                   : e.crcContador),
                                       QStringLiteral("CPF %1").arg(Documento(e.cpfContador))};
        p.Assinaturas(assinaturas);
    };
}
