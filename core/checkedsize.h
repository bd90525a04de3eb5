#pragma once
// Sizes computed from numbers read out of files. A damaged or hostile file can
// hold any 32-bit value, and a product of two or three of them leaves 64 bits
// (2147483647 x 2147483647 x 4 does): such a product must not wrap around and
// then pass a size check. Every size computed from a file goes through here.

#include <cstdint>
#include <initializer_list>
#include <optional>

// The product of the factors; nullopt when it does not fit in 64 bits.
inline std::optional<int64_t> CheckedProduct(std::initializer_list<int64_t> Factors)
{
    int64_t Product = 1;
    for (const int64_t F : Factors)
        if (__builtin_mul_overflow(Product, F, &Product))
            return std::nullopt;
    return Product;
}

// The sum of the terms; nullopt when it does not fit in 64 bits.
inline std::optional<int64_t> CheckedSum(std::initializer_list<int64_t> Terms)
{
    int64_t Sum = 0;
    for (const int64_t T : Terms)
        if (__builtin_add_overflow(Sum, T, &Sum))
            return std::nullopt;
    return Sum;
}

// Whether the product of the factors is at most Limit (false when it does
// not even fit in 64 bits).
inline bool ProductWithin(std::initializer_list<int64_t> Factors, int64_t Limit)
{
    const std::optional<int64_t> P = CheckedProduct(Factors);
    return P && *P <= Limit;
}
