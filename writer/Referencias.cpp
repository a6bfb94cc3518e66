// The participants, items and units the file's lines name: block 0 declares
// those and no other, whatever the run registered on the way (a participant
// whose totals came to nothing, an item of a register this profile leaves out).
#include "writer/TEscritorSped.h"

#include "staging/BancoTrabalho.h"

namespace {

// The rows the writer writes, by the same conditions it writes them.
const QString kC100ComParticipante = QStringLiteral(
    "SELECT COD_PART FROM REG_C100\n"
    "WHERE COALESCE(COD_SIT,'') NOT IN ('02','04','05') AND COALESCE(COD_MOD,'')<>'65'");
const QString kC470Escritos = QStringLiteral("FROM REG_C470 I\n"
                                             "INNER JOIN REG_C460 K ON K.ID=I.ID_PAI\n"
                                             "WHERE COALESCE(K.COD_SIT,'')<>'02'");

} // namespace

const QString TEscritorSped::k1600Escritos = QStringLiteral("WHERE TOT_CREDITO>0 OR TOT_DEBITO>0");
const QString TEscritorSped::k1601Escritos = QStringLiteral("WHERE TOT_VS>0 OR TOT_ISS>0 OR TOT_OUTROS>0");

QSet<QString> TEscritorSped::Valores(const QString &sql)
{
    QSet<QString> r;
    QSqlQuery &q = m_dtm.Prepara(sql);
    m_dtm.Executa(q);
    while (TBancoTrabalho::Proximo(q))
        r.insert(q.value(0).toString());
    q.finish();
    return r;
}

void TEscritorSped::LeReferencias()
{
    const int versao = VersaoLeiaute();
    const bool perfilA = m_ctx.Perfil == u'A';
    const bool perfilB = m_ctx.Perfil == u'B';
    const bool com1600 = m_ctx.Cb1600 && versao <= 15;
    const bool com1601 = versao > 15;
    const bool comC180 = versao > 13;

    QStringList participantes{kC100ComParticipante, QStringLiteral("SELECT COD_PART FROM REG_H010")};
    if (com1600)
        participantes << QStringLiteral("SELECT COD_PART FROM REG_1600\n") + k1600Escritos;
    if (com1601)
        participantes << QStringLiteral("SELECT COD_PART_IP FROM REG_1601\n") + k1601Escritos
                      << QStringLiteral("SELECT COD_PART_IT FROM REG_1601\n") + k1601Escritos;
    m_participantesUsados = Valores(participantes.join(QStringLiteral("\nUNION\n")));

    QStringList itens{QStringLiteral("SELECT COD_ITEM FROM REG_C170"), QStringLiteral("SELECT COD_ITEM FROM REG_H010")};
    QStringList unidades{QStringLiteral("SELECT UNID FROM REG_C170")};
    if (perfilB) {
        itens << QStringLiteral("SELECT COD_ITEM FROM REG_C425");
        unidades << QStringLiteral("SELECT UNID FROM REG_C425");
    }
    if (perfilA) {
        itens << QStringLiteral("SELECT I.COD_ITEM ") + kC470Escritos;
        unidades << QStringLiteral("SELECT I.UNID ") + kC470Escritos;
    }
    if (comC180) {
        itens << QStringLiteral("SELECT COD_ITEM FROM REG_C185");
        unidades << QStringLiteral("SELECT UNID FROM REG_C180") << QStringLiteral("SELECT UNID FROM REG_C185");
    }
    m_itensUsados = Valores(itens.join(QStringLiteral("\nUNION\n")));

    // An item declared in 0200 names its inventory unit.
    m_unidadesUsadas = Valores(unidades.join(QStringLiteral("\nUNION\n")));
    QSqlQuery &q = m_dtm.Prepara(QStringLiteral("SELECT COD_ITEM,UNID_INV FROM REG_0200"));
    m_dtm.Executa(q);
    while (TBancoTrabalho::Proximo(q))
        if (m_itensUsados.contains(q.value(0).toString()))
            m_unidadesUsadas.insert(q.value(1).toString());
    q.finish();
}
