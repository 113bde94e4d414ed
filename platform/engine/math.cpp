/*
 * Does the arithmetic for transforms: one built from position, angles and scale can be chained
 * with others, applied to points or directions, and undone. Each result is a new value, and no
 * state is shared between calls. Matrices multiply column vectors, so in a product the right-hand
 * matrix acts first.
 */
#include "platform/engine/math.h"

namespace engine {

Matrix Matrix::TRS(Vector3 t, Vector3 e, Vector3 s) {
    // Rotation order z, then x, then y (applied to a point: y * x * z).
    float cx = std::cos(e.x * kDeg2Rad), sx = std::sin(e.x * kDeg2Rad);
    float cy = std::cos(e.y * kDeg2Rad), sy = std::sin(e.y * kDeg2Rad);
    float cz = std::cos(e.z * kDeg2Rad), sz = std::sin(e.z * kDeg2Rad);
    float r[3][3] = {
        {cy * cz + sy * sx * sz, -cy * sz + sy * sx * cz, sy * cx},
        {cx * sz, cx * cz, -sx},
        {-sy * cz + cy * sx * sz, sy * sz + cy * sx * cz, cy * cx},
    };
    Matrix out;
    // Multiplying column j by s[j] makes the scale act before the rotation, and the translation
    // comes last. With t (1, 0, 0), 90 degrees about z and scale 2, the point (1, 0, 0) goes to
    // (2, 0, 0), then (0, 2, 0), then (1, 2, 0).
    const float sc[3] = {s.x, s.y, s.z};
    const float tr[3] = {t.x, t.y, t.z};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            out.m[i][j] = r[i][j] * sc[j];
        out.m[i][3] = tr[i];
    }
    return out;
}

Matrix Matrix::operator*(const Matrix& o) const {
    Matrix out;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 4; ++j) {
            // The implied bottom row of o has its 1 in column 3, so only that column picks up this
            // matrix's own translation.
            float v = j == 3 ? m[i][3] : 0.0f;
            for (int k = 0; k < 3; ++k)
                v += m[i][k] * o.m[k][j];
            out.m[i][j] = v;
        }
    }
    return out;
}

Vector3 Matrix::MultiplyPoint(Vector3 p) const {
    return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3],
            m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3],
            m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3]};
}

Vector3 Matrix::MultiplyVector(Vector3 v) const {
    return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z,
            m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
            m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
}

Matrix Matrix::Inverse() const {
    const float a = m[0][0], b = m[0][1], c = m[0][2];
    const float d = m[1][0], e = m[1][1], f = m[1][2];
    const float g = m[2][0], h = m[2][1], i = m[2][2];
    const float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    const float det = a * A + b * B + c * C;
    Matrix out;
    if (std::fabs(det) < 1e-12f) {
        // A zero scale collapses the space; map everything to the origin of the parent.
        out.m[0][0] = out.m[1][1] = out.m[2][2] = 0;
        return out;
    }
    const float inv = 1.0f / det;
    float r[3][3] = {
        {A * inv, -(b * i - c * h) * inv, (b * f - c * e) * inv},
        {B * inv, (a * i - c * g) * inv, -(a * f - c * d) * inv},
        {C * inv, -(a * h - b * g) * inv, (a * e - b * d) * inv},
    };
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col)
            out.m[row][col] = r[row][col];
        // Solving q = R * p + t for p gives a translation of minus the inverse of R times t: scale
        // 2 with translation 6 inverts to scale 0.5 with translation -3.
        out.m[row][3] = -(r[row][0] * m[0][3] + r[row][1] * m[1][3] + r[row][2] * m[2][3]);
    }
    return out;
}

}  // namespace engine
