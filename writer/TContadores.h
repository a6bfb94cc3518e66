#pragma once

#include <QString>

// The line counters of the file: one per block, the file total (9999) and one
// per register code.
#define SPED_CONTADORES_BLOCO(X) X(0) X(B) X(C) X(D) X(E) X(G) X(H) X(K) X(1) X(9)

#define SPED_CONTADORES_REGISTRO(X)                                                                  \
    X(9999)                                                                                          \
    X(0000) X(0005) X(0015) X(0100) X(0150) X(0190) X(0200) X(0400) X(C100) X(C101) X(C140) X(C141) \
    X(C170) X(C173) X(C180) X(C185) X(C190) X(C400) X(C405) X(C420) X(C425) X(C460) X(C470) X(C490) \
    X(E100) X(E110) X(H005) X(H010) X(1010) X(1600) X(1601)                                          \
    X(0001) X(0460) X(0990) X(B001) X(B990) X(C001) X(C176) X(C178) X(C179) X(C197) X(C300) X(C310) \
    X(C410) X(C495) X(C990) X(D001) X(D500) X(D590) X(D990) X(E001) X(E111) X(E112) X(E113) X(E115) \
    X(E116) X(E200) X(E210) X(E220) X(E230) X(E240) X(E250) X(E500) X(E510) X(E520) X(E530) X(E990) \
    X(G001) X(G990) X(H001) X(H990) X(K001) X(K990) X(1001) X(1100) X(1105) X(1110) X(1200) X(1210) \
    X(1300) X(1310) X(1320) X(1350) X(1360) X(1370) X(1390) X(1391) X(1400) X(1500) X(1510) X(1700) \
    X(1710) X(1800) X(1900) X(1910) X(1920) X(1921) X(1922) X(1923) X(1925) X(1926) X(1990) X(9001) \
    X(9900)

struct TContadores
{
#define SPED_DECLARA_CONTADOR(n) int Qtd_Lin_##n = 0;
    SPED_CONTADORES_BLOCO(SPED_DECLARA_CONTADOR)
    SPED_CONTADORES_REGISTRO(SPED_DECLARA_CONTADOR)
#undef SPED_DECLARA_CONTADOR

    // The counter of a register or block code ("C100", "C", "9999"); nullptr
    // for a code without one.
    int *Contador(const QString &codigo);

    void Zera() { *this = TContadores(); }

    static int Quantidade();
};
