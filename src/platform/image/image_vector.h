// A vector of one to four numbers passed to filters and kernels: a point (x, y), a rectangle
// (x, y, width, height), a colour-matrix row or a plain scalar.
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>

namespace tx {

class ImageVector {
public:
    ImageVector() = default;
    ImageVector(double v)
        : v_ {v, 0, 0, 0}
        , count_(1)
    {
    }
    ImageVector(double x, double y)
        : v_ {x, y, 0, 0}
        , count_(2)
    {
    }
    ImageVector(double x, double y, double z)
        : v_ {x, y, z, 0}
        , count_(3)
    {
    }
    ImageVector(double x, double y, double z, double w)
        : v_ {x, y, z, w}
        , count_(4)
    {
    }

    std::size_t count() const { return count_; }
    double at(std::size_t i) const { return i < 4 ? v_[i] : 0; }
    double x() const { return v_[0]; }
    double y() const { return v_[1]; }
    double z() const { return v_[2]; }
    double w() const { return v_[3]; }
    bool operator==(const ImageVector&) const = default;

private:
    std::array<double, 4> v_ {0, 0, 0, 0};
    std::size_t count_ = 0;
};

} // namespace tx
