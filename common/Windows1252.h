#pragma once

#include <QChar>

// The Windows-1252 code page, in which the file is written: bytes below 0x80
// and from 0xA0 are Latin-1; 0x80..0x9F hold the typographic characters.
namespace Windows1252 {

// The characters of bytes 0x80..0x9F; the five bytes the code page leaves
// undefined stand for themselves.
inline constexpr char16_t kAlto[32] = {
    0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178,
};

// The character of a byte.
inline QChar Caractere(unsigned char b)
{
    return b >= 0x80 && b < 0xA0 ? QChar(kAlto[b - 0x80]) : QChar(b);
}

// The byte of a character, '?' for one the code page lacks (the C1 controls
// included: they are not text).
inline char Byte(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    if (c >= 0x100)
        for (int i = 0; i < 32; ++i)
            if (kAlto[i] == c)
                return char(0x80 + i);
    return '?';
}

} // namespace Windows1252
