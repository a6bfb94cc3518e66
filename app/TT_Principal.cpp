// The main window: construction, settings, events, start-up, the period
// checks and the municipality list. The layout is in TT_PrincipalTela.cpp,
// the run and its displays in TT_PrincipalGeracao.cpp.
#include "app/TT_Principal.h"

#include "app/Cli.h"

#include "generation/TTrabalhoGeracao.h"

#include "generation/TGeracaoSped.h"

#include "common/ErroSped.h"
#include "app/Interface.h"
#include "erp/ParametrosErp.h"
#include "app/Periodo.h"
#include "app/RetornoJanela.h"
#include "app/TConfiguracao.h"
#include "app/TPainelApuracaoIcms.h"
#include "common/TStr.h"
#include "app/DialogoEmpresa.h"
#include "app/TT_PrincipalComum.h"
#include "erp/CadastroEmpresas.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDataWidgetMapper>
#include <QDir>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QThread>
#include <QGuiApplication>
#include <QLayout>
#include <QStyle>
#include <QTabBar>
#include <QTimer>

using TT_PrincipalComum::CampoContador;
using TT_PrincipalComum::ColunasParam1;
using TT_PrincipalComum::ColunasParam2;
using TT_PrincipalComum::kCamposContador;

namespace {

const QDate kDataMinima(2009, 1, 1);

} // namespace

TT_Principal::TT_Principal(QWidget *parent)
    : QWidget(parent), m_dtmLUMA(std::make_unique<TCadastroEmpresas>())
{
    setObjectName(QStringLiteral("T_Principal"));
    setWindowTitle(QStringLiteral("LUMA Informática"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    m_retorno = new RetornoJanela(this);
    m_retorno->Liga(this);

    qryParam1 = new QStandardItemModel(0, int(ColunasParam1().size()), this);
    qryParam1->setObjectName(QStringLiteral("qryParam1"));
    qryParam1->setHorizontalHeaderLabels(ColunasParam1());
    qryParam2 = new QStandardItemModel(0, int(ColunasParam2().size()), this);
    qryParam2->setObjectName(QStringLiteral("qryParam2"));
    qryParam2->setHorizontalHeaderLabels(ColunasParam2());
    dtsParam2 = new QDataWidgetMapper(this);
    dtsParam2->setObjectName(QStringLiteral("dtsParam2"));
    dtsParam2->setModel(qryParam2);
    dtsParam2->setSubmitPolicy(QDataWidgetMapper::AutoSubmit);

    MontaTela();
    // A fixed size: as large as the page asks, within the screen (the page
    // scrolls on a shorter one, 1366x768 and less); some height is left to
    // the title bar.
    if (QScreen *tela = QGuiApplication::primaryScreen()) {
        layout()->activate();
        const QRect livre = tela->availableGeometry();
        const QSize pagina = TabSheet1->minimumSizeHint();
        // The header, the tab bar and the margins around the page.
        const int acima = layout()->itemAt(0)->sizeHint().height() + PageControl1->tabBar()->sizeHint().height()
                          + 3 * layout()->spacing() + 16;
        const int barra = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        setFixedSize(qMin(pagina.width() + 24 + barra, livre.width()),
                     qMin(pagina.height() + acima, livre.height() - 30));
    }

    // F1 closes from any control of the window.
    auto *f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    f1->setObjectName(QStringLiteral("atalhoF1"));
    f1->setContext(Qt::WindowShortcut);
    connect(f1, &QShortcut::activated, this, &QWidget::close);
}

TT_Principal::~TT_Principal()
{
    if (m_trabalho) {
        // Only reached when the program is told to end while a run goes on:
        // no more boxes, stop the run, and drop any box it may already have
        // asked for (that releases the worker) until it is gone.
        m_retorno->Silencia();
        Cancela();
        while (!m_trabalho->Espera(20))
            QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
        m_trabalho.reset();
    }
}

// ---------------------------------------------------------------- settings

void TT_Principal::setPastaBase(const QString &pasta)
{
    m_pastaBase = pasta;
}

void TT_Principal::setPastaSaida(const QString &pasta)
{
    m_pastaSaida = pasta;
    MostraBanner();
}

void TT_Principal::MostraBanner()
{
    if (MaskEdit1 && MaskEdit2 && m_iniciada) {
        const QDate inicio = TGeracaoSped::LeData(MaskEdit1->text());
        const QDate fim = TGeracaoSped::LeData(MaskEdit2->text());
        const QString versao = TGeracaoSped::CodigoVersao(inicio, fim);
        if (!versao.isEmpty()) {
            m_versaoBanner = versao;
            m_anoBanner = fim.year();
        }
    }
    // Before a company is chosen there is no period, so no version or year.
    if (lblAno)
        lblAno->setText(m_anoBanner > 0 ? QStringLiteral("Ano: %1").arg(m_anoBanner) : QString());
    if (!lblBanner)
        return;
    QString texto = QStringLiteral(" Gerador de Sped Fiscal - Sistema  LUMA  ");
    if (!m_versaoBanner.isEmpty())
        texto += QStringLiteral("ver. %1  ").arg(m_versaoBanner);
    if (!m_arquivoGerado.isEmpty())
        texto += QStringLiteral("  Arquivo gerado em  ") + QDir::toNativeSeparators(m_arquivoGerado);
    else
        texto += QStringLiteral("  Arquivo será gerado em  ")
                 + QDir::toNativeSeparators(QDir(PastaSaida()).absoluteFilePath(QStringLiteral("SPED.TXT")));
    lblBanner->setText(texto);
}

void TT_Principal::setTelefoneSuporte(const QString &telefone)
{
    m_telefone = telefone;
    m_telefoneDefinido = true;
}

void TT_Principal::setCredenciais(const QString &usuario, const QString &senha)
{
    m_usuario = usuario;
    m_senha = senha;
}

void TT_Principal::setDataHoje(const QDate &hoje)
{
    m_hoje = hoje;
}

QString TT_Principal::PastaBase() const
{
    return m_pastaBase.isEmpty() ? TConfiguracao().PastaBase() : m_pastaBase;
}

QString TT_Principal::PastaSaida() const
{
    const TConfiguracao cfg;
    const QString pasta = m_pastaSaida.isEmpty() ? cfg.PastaSaida() : m_pastaSaida;
    // "Uma pasta por empresa": the company's folder, named as the command line names it.
    if (cfg.PastaPorEmpresa() && !m_erp.Alias.trimmed().isEmpty())
        return QDir(pasta).filePath(Cli::PastaDaEmpresa(m_erp.Alias.trimmed()));
    return pasta;
}

QString TT_Principal::TelefoneSuporte() const
{
    return m_telefoneDefinido ? m_telefone : TConfiguracao().TelefoneSuporte();
}

// ---------------------------------------------------------------- events

void TT_Principal::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_mostrou)
        return;
    m_mostrou = true;
    if (QScreen *tela = screen()) {
        QRect r = frameGeometry();
        r.moveCenter(tela->availableGeometry().center());
        move(r.topLeft());
    }
    // The company dialog runs once the window is on the screen.
    QTimer::singleShot(0, this, &TT_Principal::Inicia);
}

void TT_Principal::closeEvent(QCloseEvent *event)
{
    // Without a company (or once confirmed) the window closes at once.
    if (m_fechando || !m_iniciada) {
        event->accept();
        return;
    }
    if (m_fecharAoTerminar) { // already waiting for the run to stop
        event->ignore();
        return;
    }
    const QString pergunta = m_trabalho ? QStringLiteral("A geração em andamento será cancelada e nenhum arquivo será "
                                                       "gravado.\nConfirma Saída do Sistema ?")
                                      : QStringLiteral("Confirma Saída do Sistema ?");
    if (CaixaMensagem(this, QMessageBox::Question, pergunta, QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes) {
        event->ignore();
        return;
    }
    if (m_trabalho) {
        // Stop the run; the window closes when the worker is done.
        m_fecharAoTerminar = true;
        m_retorno->Silencia();
        Cancela();
        setEnabled(false);
        event->ignore();
        return;
    }
    m_fechando = true;
    event->accept();
}

bool TT_Principal::eventFilter(QObject *objeto, QEvent *event)
{
    switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::FocusOut: {
        if (objeto != MaskEdit1 && objeto != MaskEdit2)
            break;
        // Only a move between the window's own controls counts; a message box
        // or a list popping up takes the focus away without leaving the field.
        const Qt::FocusReason motivo = static_cast<QFocusEvent *>(event)->reason();
        if (m_ignorarFoco > 0 || motivo == Qt::ActiveWindowFocusReason || motivo == Qt::PopupFocusReason)
            break;
        if (event->type() == QEvent::FocusIn) {
            if (objeto == MaskEdit2)
                MaskEdit2Enter();
        } else if (objeto == MaskEdit1) {
            // The date is judged as it was left; the box and any move of the
            // focus wait until the focus change under way is over.
            const bool valida = DataInicialValida();
            QPointer<QWidget> destino = QApplication::focusWidget();
            QTimer::singleShot(0, this, [this, valida, destino] {
                if (!valida)
                    RecusaData(MaskEdit1);
                else if (QApplication::focusWidget() == destino && destino != MaskEdit2)
                    MaskEdit2->setFocus(Qt::OtherFocusReason);
            });
        } else {
            const bool valida = DataFinalValida();
            AplicaRegraFevereiro();
            if (!valida)
                QTimer::singleShot(0, this, [this] { RecusaData(MaskEdit2); });
        }
        break;
    }
    case QEvent::KeyRelease:
        if (objeto == btnPerfilA || objeto == btnPerfilB) {
            const int tecla = static_cast<QKeyEvent *>(event)->key();
            if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter)
                RadioButton1->setFocus(Qt::TabFocusReason);
        }
        break;
    case QEvent::Resize:
    case QEvent::Show:
        if (objeto == ComboBox1)
            PosicionaCodigoMunicipio();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(objeto, event);
}

void TT_Principal::FocaSemEventos(QWidget *w)
{
    ++m_ignorarFoco;
    w->setFocus(Qt::OtherFocusReason);
    --m_ignorarFoco;
}

// ---------------------------------------------------------------- start-up

void TT_Principal::Inicia()
{
    bAcessoOk = false;
    {
        const QString usuario = m_usuario.isEmpty() ? TConfiguracao().Usuario() : m_usuario;
        TDialogoEmpresa dlg(*m_dtmLUMA, PastaBase(), usuario, m_senha, this);
        dlg.exec();
        bAcessoOk = dlg.bAcessoOk && dlg.result() == QDialog::Accepted;
        if (bAcessoOk) {
            m_erp = dlg.ParametrosConexao();
            m_pastaBase = dlg.PastaBase();
        }
    }
    if (!bAcessoOk) {
        close();
        return;
    }

    MostraBanner(); // the settings may have changed in the company dialog
    LbReg->clear();
    PageControl1->setCurrentIndex(0);
    AbreParametros();
    ZeraContadores();
    MostraEmpresa();

    MaskEdit1->clear();
    FocaSemEventos(MaskEdit1);
    PropoePeriodo();
    grpApuracaoIcms->setEmpresa(
        qryParam1->rowCount() > 0
            ? qryParam1->index(0, int(ColunasParam1().indexOf(QStringLiteral("CGC")))).data().toString()
            : QString(),
        TGeracaoSped::LeData(MaskEdit1->text()));

    m_iniciada = true;
    MostraBanner();
    emit iniciada();
}

void TT_Principal::PropoePeriodo()
{
    const QDate hoje = m_hoje.isValid() ? m_hoje : QDate::currentDate();
    const QDate m = hoje.addMonths(-1);
    MaskEdit1->setText(QStringLiteral("01/") + m.toString(QStringLiteral("MM/yyyy")));
    MaskEdit2->setText(Periodo::FimDoMes(m).toString(QStringLiteral("dd/MM/yyyy")));
}

bool TT_Principal::GaranteConexao()
{
    if (m_dtmLUMA->EmpresaConectada()) {
        QSqlQuery q(m_dtmLUMA->ConnLUMA());
        q.setForwardOnly(true);
        if (q.exec(QStringLiteral("SELECT 1 FROM RDB$DATABASE")) && q.next())
            return true;
        // The connection died (server restarted, network dropped): open a new one.
    }
    m_tamanhosLidos = false;
    try {
        m_dtmLUMA->ConectaEmpresa(m_erp);
    } catch (const ESpedErro &e) {
        CaixaMensagem(this, QMessageBox::Critical,
                      QStringLiteral("Não foi possível conectar ao banco de dados da empresa:") + QStringLiteral("\r\n")
                          + e.mensagem());
        return false;
    }
    return true;
}

void TT_Principal::LeTamanhosContador()
{
    if (m_tamanhosLidos)
        return;
    QHash<QString, int> tamanhos;
    {
        QSqlQuery q(m_dtmLUMA->ConnLUMA());
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT TRIM(RF.RDB$FIELD_NAME), F.RDB$CHARACTER_LENGTH\n"
                                   "FROM RDB$RELATION_FIELDS RF\n"
                                   "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE\n"
                                   "WHERE RF.RDB$RELATION_NAME = 'PARAMETRO2'")))
            return; // the lengths built in stay; tried again at the next reload
        while (q.next())
            if (!q.value(1).isNull() && q.value(1).toInt() > 0)
                tamanhos.insert(q.value(0).toString().trimmed().toUpper(), q.value(1).toInt());
        if (q.lastError().isValid())
            return; // a read cut short: tried again at the next reload
    }
    for (const CampoContador &c : kCamposContador) {
        auto *e = findChild<QLineEdit *>(QStringLiteral("edt") + QString::fromUtf16(c.coluna));
        if (e)
            e->setMaxLength(tamanhos.value(QString::fromUtf16(c.coluna), c.tamanho));
    }
    m_tamanhosLidos = true;
}

void TT_Principal::AbreParametros()
{
    // Without a connection the window keeps what it shows.
    if (!GaranteConexao())
        return;
    LeTamanhosContador();

    // One row of a parameter table, every column as text; false when the
    // statement failed (the message was shown).
    auto le = [this](const QString &sql, const QStringList &colunas, QList<QStandardItem *> &linha,
                     QHash<QString, QVariant> &lido) {
        QSqlQuery q(m_dtmLUMA->ConnLUMA());
        q.setForwardOnly(true);
        if (!q.exec(sql)) {
            CaixaMensagem(this, QMessageBox::Critical,
                          QStringLiteral("Não foi possível ler os parâmetros da empresa:") + QStringLiteral("\r\n")
                              + q.lastError().text());
            return false;
        }
        if (q.next()) {
            const QSqlRecord rec = q.record();
            for (const QString &coluna : colunas) {
                const int i = rec.indexOf(coluna);
                const QVariant v = i < 0 ? QVariant() : q.value(i);
                auto *item = new QStandardItem;
                item->setData(v.isNull() ? QString() : v.toString(), Qt::EditRole);
                linha << item;
                lido.insert(coluna, v);
            }
        }
        return true;
    };
    QList<QStandardItem *> linha1;
    QList<QStandardItem *> linha2;
    QHash<QString, QVariant> lido1;
    QHash<QString, QVariant> lido2;
    if (!le(ParametrosErp::SqlParam1(), ColunasParam1(), linha1, lido1)
        || !le(ParametrosErp::SqlParam2(), ColunasParam2(), linha2, lido2)) {
        qDeleteAll(linha1);
        qDeleteAll(linha2);
        return;
    }
    qryParam1->removeRows(0, qryParam1->rowCount());
    if (!linha1.isEmpty())
        qryParam1->appendRow(linha1);
    qryParam2->removeRows(0, qryParam2->rowCount());
    if (!linha2.isEmpty())
        qryParam2->appendRow(linha2);
    m_param2Lido = lido2;

    if (qryParam2->rowCount() > 0) {
        dtsParam2->toFirst();
    } else {
        // No accountant row: the fields stay empty.
        for (const CampoContador &c : kCamposContador)
            if (auto *e = findChild<QLineEdit *>(QStringLiteral("edt") + QString::fromUtf16(c.coluna)))
                e->clear();
    }
    lblAvisoContador->clear();
    MostraCodigoMunicipio();
}

void TT_Principal::MostraCodigoMunicipio()
{
    const int c = ColunaParam2(QStringLiteral("COD_MUNICIPIO"));
    lblCOD_MUNICIPIO->setText(qryParam2->rowCount() > 0 ? qryParam2->index(0, c).data().toString() : QString());
}

void TT_Principal::MostraEmpresa()
{
    QString razao;
    QString cgc;
    if (qryParam1->rowCount() > 0) {
        razao = qryParam1->index(0, int(ColunasParam1().indexOf(QStringLiteral("RAZAO_SOCIAL")))).data().toString();
        cgc = qryParam1->index(0, int(ColunasParam1().indexOf(QStringLiteral("CGC")))).data().toString();
    }
    txtNomeEmpresa->setText(QStringLiteral(" ") + razao.trimmed() + QStringLiteral(" - ") + cgc);
}

void TT_Principal::ZeraContadores()
{
    // The line counters belong to the run; the memo is the window's part.
    txtMemo->clear();
}

// ---------------------------------------------------------------- period

bool TT_Principal::DataInicialValida() const
{
    const QDate d = TGeracaoSped::LeData(MaskEdit1->text());
    return d.isValid() && d > kDataMinima;
}

bool TT_Principal::DataFinalValida() const
{
    const QDate d = TGeracaoSped::LeData(MaskEdit2->text());
    return d.isValid() && d >= kDataMinima;
}

void TT_Principal::AplicaRegraFevereiro()
{
    // A February period takes the inventory in; when the period leaves
    // February the choice goes back to what it was, unless the user has
    // chosen since.
    const QDate d = TGeracaoSped::LeData(MaskEdit2->text());
    const bool fevereiro = d.isValid() && d.month() == 2;
    if (fevereiro && !m_inventarioPeloPeriodo && !btnConsiderarInventario->isChecked()) {
        m_inventarioPeloPeriodo = true;
        btnConsiderarInventario->setChecked(true);
    } else if (!fevereiro && m_inventarioPeloPeriodo) {
        m_inventarioPeloPeriodo = false;
        btnNaoIncluirInventario->setChecked(true);
    }
}

void TT_Principal::RecusaData(QLineEdit *campo)
{
    CaixaMensagem(this, QMessageBox::Warning, QStringLiteral("DATA INVALIDA"));
    FocaSemEventos(campo);
}

void TT_Principal::MaskEdit1Exit()
{
    if (!DataInicialValida())
        RecusaData(MaskEdit1);
    else if (!MaskEdit2->hasFocus())
        MaskEdit2->setFocus(Qt::OtherFocusReason);
}

void TT_Principal::MaskEdit2Enter()
{
    const QDate d = TGeracaoSped::LeData(MaskEdit1->text());
    if (d.isValid())
        MaskEdit2->setText(Periodo::FimDoMes(d).toString(QStringLiteral("dd/MM/yyyy")));
}

void TT_Principal::MaskEdit2Exit()
{
    const bool valida = DataFinalValida();
    if (!valida)
        RecusaData(MaskEdit2);
    AplicaRegraFevereiro();
}

// ---------------------------------------------------------------- municipality

void TT_Principal::ComboBox1CloseUp()
{
    const QString codigo = TStr::SoNumero(ComboBox1->currentText().mid(2, 7), 1000);
    if (codigo.size() != 7)
        return;
    if (!GaranteConexao())
        return;
    QSqlQuery q(m_dtmLUMA->ConnLUMA());
    q.prepare(QStringLiteral("UPDATE PARAMETRO2 SET COD_MUNICIPIO = :COD_MUNICIPIO WHERE CODIGO = 1"));
    q.bindValue(QStringLiteral(":COD_MUNICIPIO"), codigo.toInt());
    if (!q.exec()) {
        CaixaMensagem(this, QMessageBox::Critical, q.lastError().text());
        return;
    }
    q.finish();

    // Show the code as stored; the other fields keep what the user typed.
    QSqlQuery l(m_dtmLUMA->ConnLUMA());
    l.setForwardOnly(true);
    if (l.exec(QStringLiteral("SELECT COD_MUNICIPIO FROM PARAMETRO2 WHERE CODIGO = 1")) && l.next()
        && qryParam2->rowCount() > 0) {
        const QVariant v = l.value(0);
        qryParam2->setData(qryParam2->index(0, ColunaParam2(QStringLiteral("COD_MUNICIPIO"))),
                           v.isNull() ? QString() : v.toString());
        m_param2Lido.insert(QStringLiteral("COD_MUNICIPIO"), v);
    }
    l.finish();
    MostraCodigoMunicipio();
}
