#include "app/janela/TVistaContador.h"

#include "common/TStr.h"
#include "erp/ParametrosErp.h"

#include <QComboBox>
#include <QDataWidgetMapper>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTimer>

#include <functional>

namespace {

// The accountant's fields: label, column, upper case, longest text, and
// whether the field takes the whole line (the short ones go two by two).
struct CampoContador
{
    const char16_t *rotulo;
    const char16_t *coluna;
    bool maiusculas;
    int tamanho;
    bool linhaInteira;
};

constexpr CampoContador kCampos[] = {
    {u"Nome", u"NOME_CONTADOR", false, 60, true}, // as typed: names have lower-case letters
    {u"CPF", u"CPF_CONTADOR", false, 14, false},
    {u"CRC", u"CRC_CONTADOR", false, 20, false},
    {u"CNPJ Escritório", u"CNPJ_CONTADOR", false, 18, false},
    {u"CEP", u"CEP_CONTADOR", false, 10, false},
    {u"Endereço", u"END_CONTADOR", true, 100, true},
    {u"Bairro", u"BAIRRO_CONTADOR", true, 60, true},
    {u"Telefone", u"FONE_CONTADOR", false, 20, false},
    {u"Fax", u"FAX_CONTADOR", false, 20, false},
    {u"E-Mail Contador", u"EMAIL_CONTADOR", false, 100, true},
};

// A pick-only list that tells when its drop-down list closes.
class TListaFechavel : public QComboBox
{
public:
    using QComboBox::QComboBox;
    std::function<void()> aoFechar;

    void hidePopup() override
    {
        QComboBox::hidePopup();
        // The chosen item becomes current only after the list is hidden.
        if (aoFechar)
            QTimer::singleShot(0, this, aoFechar);
    }
};

} // namespace

TVistaContador::TVistaContador(QWidget *parent)
    : QGroupBox(QStringLiteral("Dados do Contabilista"), parent)
{
    setObjectName(QStringLiteral("grpContador"));
    qryParam2 = new QStandardItemModel(0, int(ParametrosErp::ColunasParam2().size()), this);
    qryParam2->setObjectName(QStringLiteral("qryParam2"));
    qryParam2->setHorizontalHeaderLabels(ParametrosErp::ColunasParam2());
    dtsParam2 = new QDataWidgetMapper(this);
    dtsParam2->setObjectName(QStringLiteral("dtsParam2"));
    dtsParam2->setModel(qryParam2);
    dtsParam2->setSubmitPolicy(QDataWidgetMapper::AutoSubmit);

    auto *l = new QGridLayout(this);
    l->setHorizontalSpacing(6);
    l->setVerticalSpacing(4);
    l->setColumnStretch(1, 1);
    l->setColumnStretch(3, 1);
    lblAvisoContador = new QLabel(this);
    lblAvisoContador->setObjectName(QStringLiteral("lblAvisoContador"));
    lblAvisoContador->setWordWrap(true);
    QPalette pa = lblAvisoContador->palette();
    pa.setColor(QPalette::WindowText, QColor(192, 0, 0));
    lblAvisoContador->setPalette(pa);
    // Label and field, the short fields two to a line.
    int linha = 0;
    int coluna = 0;
    const auto poe = [&](const QString &rotulo, QWidget *campo, bool inteira) {
        if (inteira && coluna > 0) {
            ++linha;
            coluna = 0;
        }
        auto *r = new QLabel(rotulo, this);
        r->setBuddy(campo);
        r->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->addWidget(r, linha, coluna);
        l->addWidget(campo, linha, coluna + 1, 1, inteira ? 3 : 1);
        coluna = inteira || coluna > 0 ? 0 : 2;
        if (coluna == 0)
            ++linha;
    };
    for (const CampoContador &c : kCampos) {
        const QString rotulo = QString::fromUtf16(c.rotulo);
        poe(rotulo, CriaCampo(rotulo, QString::fromUtf16(c.coluna), c.maiusculas, c.tamanho), c.linhaInteira);
    }
    MontaMunicipio();
    if (coluna > 0)
        ++linha;
    auto *municipio = new QLabel(QStringLiteral("Código de Município (IBGE)"), this);
    municipio->setBuddy(ComboBox1);
    municipio->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->addWidget(municipio, linha, 0, 1, 2);
    l->addWidget(ComboBox1, linha, 2, 1, 2);
    l->addWidget(lblAvisoContador, linha + 1, 0, 1, 4);
}

QLineEdit *TVistaContador::CriaCampo(const QString &rotulo, const QString &coluna, bool maiusculas, int tamanho)
{
    auto *e = new QLineEdit(this);
    e->setObjectName(QStringLiteral("edt") + coluna);
    e->setAccessibleName(rotulo == u"E-Mail Contador" ? rotulo : rotulo + QStringLiteral(" do contabilista"));
    e->setMaxLength(tamanho); // until the ERP's own column lengths are read
    e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("000.000.000-00")) + 16);
    // A text longer than the column is refused here, never by the run.
    connect(e, &QLineEdit::inputRejected, this, [this, e, rotulo] {
        lblAvisoContador->setText(QStringLiteral("%1: no máximo %2 caracteres").arg(rotulo).arg(e->maxLength()));
    });
    connect(e, &QLineEdit::textEdited, lblAvisoContador, [this] { lblAvisoContador->clear(); });
    if (maiusculas) {
        connect(e, &QLineEdit::textEdited, e, [e](const QString &texto) {
            const QString maiusculo = texto.toUpper();
            if (maiusculo == texto)
                return;
            const int pos = e->cursorPosition();
            e->setText(maiusculo);
            e->setCursorPosition(qMin(pos, int(maiusculo.size())));
        });
    }
    dtsParam2->addMapping(e, Coluna(coluna));
    m_campos.append(e);
    return e;
}

void TVistaContador::MontaMunicipio()
{
    auto *lista = new TListaFechavel(this);
    ComboBox1 = lista;
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setAccessibleName(QStringLiteral("Código de município (IBGE)"));
    ComboBox1->setEditable(false);
    ComboBox1->addItems({QStringLiteral("Cuiabá/MT"), QStringLiteral("  5103403  Cuiabá  "),
                         QStringLiteral("  5108402  Várzea Grande ")});
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->setMinimumWidth(ComboBox1->fontMetrics().horizontalAdvance(QStringLiteral("Lista de Códigos : 0000000")) + 40);
    lista->aoFechar = [this] { MunicipioEscolhido(); };

    // "Lista de Códigos : " and the current code, drawn over the list's text.
    pnlCodigoMunicipio = new QWidget(ComboBox1);
    pnlCodigoMunicipio->setObjectName(QStringLiteral("pnlCodigoMunicipio"));
    pnlCodigoMunicipio->setAttribute(Qt::WA_TransparentForMouseEvents);
    pnlCodigoMunicipio->setAutoFillBackground(true);
    pnlCodigoMunicipio->setBackgroundRole(QPalette::Button);
    auto *lc = new QHBoxLayout(pnlCodigoMunicipio);
    lc->setContentsMargins(2, 0, 2, 0);
    lc->setSpacing(0);
    auto *rotulo = new QLabel(QStringLiteral("Lista de Códigos : "), pnlCodigoMunicipio);
    rotulo->setObjectName(QStringLiteral("lblListaCodigos"));
    lblCOD_MUNICIPIO = new QLabel(pnlCodigoMunicipio);
    lblCOD_MUNICIPIO->setObjectName(QStringLiteral("lblCOD_MUNICIPIO"));
    QFont fc = lblCOD_MUNICIPIO->font();
    fc.setBold(true);
    lblCOD_MUNICIPIO->setFont(fc);
    lc->addWidget(rotulo);
    lc->addWidget(lblCOD_MUNICIPIO);
    lc->addStretch();
    ComboBox1->installEventFilter(this);
}

int TVistaContador::Coluna(const QString &nome) const
{
    return int(ParametrosErp::ColunasParam2().indexOf(nome));
}

void TVistaContador::Mostra(const QHash<QString, QVariant> &linha, bool temLinha)
{
    qryParam2->removeRows(0, qryParam2->rowCount());
    m_lido = linha;
    if (temLinha) {
        QList<QStandardItem *> itens;
        for (const QString &coluna : ParametrosErp::ColunasParam2()) {
            const QVariant v = linha.value(coluna);
            auto *item = new QStandardItem;
            item->setData(v.isNull() ? QString() : v.toString(), Qt::EditRole);
            itens << item;
        }
        qryParam2->appendRow(itens);
        dtsParam2->toFirst();
    } else {
        for (QLineEdit *e : std::as_const(m_campos))
            e->clear();
    }
    lblAvisoContador->clear();
    const QVariant codigo = temLinha ? linha.value(QStringLiteral("COD_MUNICIPIO")) : QVariant();
    lblCOD_MUNICIPIO->setText(codigo.isNull() ? QString() : codigo.toString());
}

void TVistaContador::DefineTamanhos(const QHash<QString, int> &tamanhos)
{
    for (const CampoContador &c : kCampos) {
        const QString coluna = QString::fromUtf16(c.coluna);
        if (auto *e = findChild<QLineEdit *>(QStringLiteral("edt") + coluna))
            e->setMaxLength(tamanhos.value(coluna, c.tamanho));
    }
}

QList<QPair<QString, QVariant>> TVistaContador::Editados()
{
    dtsParam2->submit();
    QList<QPair<QString, QVariant>> r;
    if (qryParam2->rowCount() == 0)
        return r;
    for (const QString &coluna : ParametrosErp::ColunasContador()) {
        const int c = Coluna(coluna);
        if (c < 0)
            continue;
        const QString atual = qryParam2->index(0, c).data(Qt::EditRole).toString();
        if (atual != m_lido.value(coluna).toString())
            r.append({coluna, atual});
    }
    return r;
}

void TVistaContador::MunicipioEscolhido()
{
    const QString codigo = TStr::SoNumero(ComboBox1->currentText().mid(2, 7), 1000);
    if (codigo.size() == 7)
        emit municipioEscolhido(codigo.toInt());
}

void TVistaContador::MostraMunicipioGravado(const QVariant &codigo)
{
    // The other fields keep what the user typed.
    const QString texto = codigo.isNull() ? QString() : codigo.toString();
    if (qryParam2->rowCount() > 0)
        qryParam2->setData(qryParam2->index(0, Coluna(QStringLiteral("COD_MUNICIPIO"))), texto);
    m_lido.insert(QStringLiteral("COD_MUNICIPIO"), codigo);
    lblCOD_MUNICIPIO->setText(texto);
}

bool TVistaContador::eventFilter(QObject *objeto, QEvent *event)
{
    if (objeto == ComboBox1 && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        PosicionaCodigoMunicipio();
    return QGroupBox::eventFilter(objeto, event);
}

void TVistaContador::PosicionaCodigoMunicipio()
{
    QStyleOptionComboBox opt;
    opt.initFrom(ComboBox1);
    opt.editable = false;
    opt.frame = true;
    QRect r = ComboBox1->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, ComboBox1);
    if (!r.isValid())
        r = ComboBox1->rect().adjusted(3, 3, -24, -3);
    pnlCodigoMunicipio->setGeometry(r);
    pnlCodigoMunicipio->raise();
}
