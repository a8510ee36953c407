// A colour of three float channels with the arithmetic the effect kernels blend with.
#pragma once

namespace tx {

struct C3 {
    float r = 0, g = 0, b = 0;
};

inline C3 operator+(C3 a, C3 b)
{
    return {a.r + b.r, a.g + b.g, a.b + b.b};
}

inline C3 operator-(C3 a, C3 b)
{
    return {a.r - b.r, a.g - b.g, a.b - b.b};
}

inline C3 operator*(C3 a, float k)
{
    return {a.r * k, a.g * k, a.b * k};
}

} // namespace tx
