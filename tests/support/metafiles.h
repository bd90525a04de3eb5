#pragma once
// Windows metafiles written record by record by the tests: a picture 2 inches
// wide and 1 inch high, white, with a red rectangle from (0.2 in, 0.2 in) to
// (1.0 in, 0.8 in) drawn without an outline.

#include <QByteArray>
#include <QtEndian>

#include <cstdint>
#include <initializer_list>

namespace MetafileFixture {

class TWriter
{
public:
    QByteArray Bytes;
    void U16(uint16_t V)
    {
        char B[2];
        qToLittleEndian(V, B);
        Bytes.append(B, 2);
    }
    void U32(uint32_t V)
    {
        char B[4];
        qToLittleEndian(V, B);
        Bytes.append(B, 4);
    }
    void I32(int32_t V) { U32(uint32_t(V)); }
    void I16(int16_t V) { U16(uint16_t(V)); }
    void SetU32(qsizetype At, uint32_t V) { qToLittleEndian(V, Bytes.data() + At); }
    void SetU16(qsizetype At, uint16_t V) { qToLittleEndian(V, Bytes.data() + At); }
};

// An enhanced metafile on a reference device of 100 pixels per inch.
inline QByteArray Emf()
{
    TWriter W;
    // EMR_HEADER
    W.U32(1);
    W.U32(108);
    for (int32_t V : { 0, 0, 199, 99 }) // bounds, device pixels, inclusive
        W.I32(V);
    for (int32_t V : { 0, 0, 5080, 2540 }) // frame, 0.01 mm
        W.I32(V);
    W.U32(0x464D4520); // " EMF"
    W.U32(0x10000);
    W.U32(0); // whole size, set below
    W.U32(0); // record count, set below
    W.U16(2); // handles: the reserved one and the brush
    W.U16(0);
    W.U32(0); // no description
    W.U32(0);
    W.U32(0); // no palette
    W.I32(1000); // reference device: 1000 x 1000 pixels
    W.I32(1000);
    W.I32(254); // ... on 254 x 254 mm
    W.I32(254);
    W.U32(0); // no pixel format
    W.U32(0);
    W.U32(0); // no OpenGL
    W.I32(254000); // micrometres
    W.I32(254000);
    int Records = 1;
    // EMR_CREATEBRUSHINDIRECT: handle 1, solid red
    W.U32(39);
    W.U32(24);
    W.U32(1);
    W.U32(0);
    W.U32(0x000000FF);
    W.U32(0);
    ++Records;
    // EMR_SELECTOBJECT brush 1, then the stock null pen
    for (uint32_t Object : { 1u, 0x80000008u }) {
        W.U32(37);
        W.U32(12);
        W.U32(Object);
        ++Records;
    }
    // EMR_RECTANGLE in device pixels
    W.U32(43);
    W.U32(24);
    for (int32_t V : { 20, 20, 100, 80 })
        W.I32(V);
    ++Records;
    // EMR_EOF
    W.U32(14);
    W.U32(20);
    W.U32(0);
    W.U32(16);
    W.U32(20);
    ++Records;
    W.SetU32(48, uint32_t(W.Bytes.size()));
    W.SetU32(52, uint32_t(Records));
    return W.Bytes;
}

// A placeable Windows metafile in twips (1440 to the inch).
inline QByteArray Wmf()
{
    TWriter W;
    // Placeable header
    W.U32(0x9AC6CDD7);
    W.U16(0);
    for (int16_t V : { 0, 0, 2880, 1440 })
        W.I16(V);
    W.U16(1440);
    W.U32(0);
    uint16_t Sum = 0;
    for (int i = 0; i < 20; i += 2)
        Sum ^= uint16_t(uint8_t(W.Bytes[i]) | uint8_t(W.Bytes[i + 1]) << 8);
    W.U16(Sum);
    const qsizetype Start = W.Bytes.size();
    // Header
    W.U16(1);
    W.U16(9);
    W.U16(0x0300);
    W.U32(0); // size in words, set below
    W.U16(2); // objects: brush and pen
    W.U32(0); // largest record, set below
    W.U16(0);
    uint32_t Largest = 0;
    const auto Record = [&](uint16_t Function, std::initializer_list<uint16_t> Params) {
        const uint32_t Words = 3 + uint32_t(Params.size());
        Largest = std::max(Largest, Words);
        W.U32(Words);
        W.U16(Function);
        for (uint16_t P : Params)
            W.U16(P);
    };
    Record(0x020B, { 0, 0 }); // SETWINDOWORG y, x
    Record(0x020C, { 1440, 2880 }); // SETWINDOWEXT height, width
    Record(0x02FC, { 0, 0x00FF, 0x0000, 0 }); // CREATEBRUSHINDIRECT solid red
    Record(0x012D, { 0 }); // SELECTOBJECT brush
    Record(0x02FA, { 5, 0, 0, 0, 0 }); // CREATEPENINDIRECT null pen
    Record(0x012D, { 1 }); // SELECTOBJECT pen
    Record(0x041B, { 1152, 1440, 288, 288 }); // RECTANGLE bottom, right, top, left
    Record(0x0000, {}); // EOF
    W.SetU32(Start + 6, uint32_t((W.Bytes.size() - Start) / 2));
    W.SetU32(Start + 12, Largest);
    return W.Bytes;
}

} // namespace MetafileFixture
