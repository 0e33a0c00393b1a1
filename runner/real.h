// The game's number: a double whose comparisons are tolerant and whose truth is "above 0.5".
//
// Every number the game's scripts compute is a Real. Two Reals within kEpsilon of each other are
// equal for ==, <, <=, > and >= alike, so `a < b` holds only when a is more than kEpsilon below b.
// Writing game code with Real makes the right comparison the one you get by default; raw doubles
// are for the runner's own arithmetic (pixels, samples) where exact comparison is meant.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <stdexcept>

namespace qm {

inline constexpr double kEpsilon = 0.00001;

class Real {
public:
    constexpr Real() = default;
    constexpr Real(double v) : v_(v) {}  // NOLINT: implicit on purpose, numbers mix freely

    constexpr double value() const { return v_; }
    // Truth as the game reads a condition: above 0.5 (so 0.5, 0, negatives and noone are false).
    constexpr explicit operator bool() const { return v_ > 0.5; }

    constexpr Real operator-() const { return Real(-v_); }
    constexpr Real& operator+=(Real o) { v_ += o.v_; return *this; }
    constexpr Real& operator-=(Real o) { v_ -= o.v_; return *this; }
    constexpr Real& operator*=(Real o) { v_ *= o.v_; return *this; }
    constexpr Real& operator/=(Real o) { v_ /= o.v_; return *this; }

    friend constexpr Real operator+(Real a, Real b) { return Real(a.v_ + b.v_); }
    friend constexpr Real operator-(Real a, Real b) { return Real(a.v_ - b.v_); }
    friend constexpr Real operator*(Real a, Real b) { return Real(a.v_ * b.v_); }
    // Real division by zero gives an infinity and raises nothing.
    friend constexpr Real operator/(Real a, Real b) { return Real(a.v_ / b.v_); }

    friend constexpr bool operator==(Real a, Real b) {
        const double d = a.v_ - b.v_;
        return (d < 0 ? -d : d) <= kEpsilon;
    }
    friend constexpr bool operator!=(Real a, Real b) { return !(a == b); }
    friend constexpr bool operator<(Real a, Real b) { return a.v_ < b.v_ - kEpsilon; }
    friend constexpr bool operator>(Real a, Real b) { return a.v_ > b.v_ + kEpsilon; }
    friend constexpr bool operator<=(Real a, Real b) { return !(a > b); }
    friend constexpr bool operator>=(Real a, Real b) { return !(a < b); }

private:
    double v_ = 0.0;
};

// noone: no instance, no resource, an empty table entry.
inline constexpr int noone = -4;

struct RuntimeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Truth of a plain value read as a condition.
constexpr bool truthy(Real r) { return static_cast<bool>(r); }

// Whole numbers truncate toward zero.
inline Real trunc(Real r) { return std::trunc(r.value()); }
inline std::int64_t to_int64(Real r) { return static_cast<std::int64_t>(std::trunc(r.value())); }
inline int to_int(Real r) { return static_cast<int>(std::trunc(r.value())); }

inline Real floor(Real r) { return std::floor(r.value()); }
inline Real ceil(Real r) { return std::ceil(r.value()); }
// Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4.
inline Real round(Real r) {
    const double f = std::floor(r.value());
    const double diff = r.value() - f;
    if (diff > 0.5) return f + 1;
    if (diff < 0.5) return f;
    return std::fmod(f, 2.0) == 0.0 ? f : f + 1;
}
inline Real abs(Real r) { return std::fabs(r.value()); }
inline Real sign(Real r) { return r.value() > 0 ? 1.0 : (r.value() < 0 ? -1.0 : 0.0); }
inline Real min(Real a, Real b) { return a.value() < b.value() ? a : b; }
inline Real max(Real a, Real b) { return a.value() > b.value() ? a : b; }
inline Real clamp(Real v, Real lo, Real hi) { return min(max(v, lo), hi); }
inline Real power(Real b, Real e) { return std::pow(b.value(), e.value()); }
inline Real sqrt(Real r) { return std::sqrt(r.value()); }

// `div`: whole-number division truncating toward zero; by zero it is an error.
inline Real idiv(Real a, Real b) {
    if (b.value() == 0.0) throw RuntimeError("DoDiv :: Divide by zero");
    return std::trunc(a.value() / b.value());
}
// `mod` keeps the dividend's sign: -5 mod 192 is -5.
inline Real mod(Real a, Real b) {
    if (b.value() == 0.0) throw RuntimeError("DoMod :: Divide by zero");
    return std::fmod(a.value(), b.value());
}

inline constexpr double kDegToRad = std::numbers::pi / 180.0;
inline Real degtorad(Real d) { return d.value() * kDegToRad; }
inline Real radtodeg(Real r) { return r.value() / kDegToRad; }
inline Real dsin(Real deg) { return std::sin(deg.value() * kDegToRad); }
inline Real dcos(Real deg) { return std::cos(deg.value() * kDegToRad); }
inline Real darctan2(Real y, Real x) { return std::atan2(y.value(), x.value()) / kDegToRad; }

}  // namespace qm
