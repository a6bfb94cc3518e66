#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>

// The line counters of the file: one per block, the file total (9999) and one
// per register of the layout's catalogue.
#define SPED_CONTADORES_BLOCO(X) X(0) X(B) X(C) X(D) X(E) X(G) X(H) X(K) X(1) X(9)

struct TContadores
{
#define SPED_DECLARA_CONTADOR(n) int Qtd_Lin_##n = 0;
    SPED_CONTADORES_BLOCO(SPED_DECLARA_CONTADOR)
#undef SPED_DECLARA_CONTADOR
    int Qtd_Lin_9999 = 0; // lines of the whole file

    TContadores();

    // The counter of a block ("C"), of the file ("9999") or of a register of
    // the catalogue ("C100"); nullptr for a code without one.
    int *Contador(const QString &codigo);
    // The lines written of a register of the catalogue; raises for another code.
    int &Registro(QByteArrayView reg);

    void Zera() { *this = TContadores(); }

    static int Quantidade();

private:
    QList<int> m_registros; // by the register's position in the catalogue
};
