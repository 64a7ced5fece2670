// The normal matrix the GL renderer hands the lit shader once a draw: normals turned by it point
// as the inverse transpose turns them (out of the surface), for stretched, turned and mirrored
// objects alike.

#include <gtest/gtest.h>

#ifdef SI_DESKTOP_BUILD
#include <glm/gtc/matrix_transform.hpp>

#include "app/desktop/gl_renderer.h"

namespace si {
namespace {

TEST(NormalMatrix, TurnsNormalsAsTheInverseTransposeDoes) {
    struct Case {
        const char* what;
        glm::mat3 m;
        Vec3 normal;
    };
    const glm::mat3 turned = glm::mat3(glm::rotate(Mat4(1.0f), glm::radians(30.0f), Vec3(0, 1, 0)));
    const Case cases[] = {
        {"unchanged", glm::mat3(1.0f), Vec3(0, 1, 0)},
        {"stretched upwards, a slanted face", glm::mat3(glm::scale(Mat4(1.0f), Vec3(1, 4, 1))),
         glm::normalize(Vec3(1, 1, 0))},
        {"turned and squashed", turned * glm::mat3(glm::scale(Mat4(1.0f), Vec3(2, 0.5f, 1))),
         glm::normalize(Vec3(0.3f, 1, -0.5f))},
        {"mirrored across x", glm::mat3(glm::scale(Mat4(1.0f), Vec3(-1, 1, 1))), Vec3(1, 0, 0)},
        {"mirrored and stretched", glm::mat3(glm::scale(Mat4(1.0f), Vec3(1, -3, 2))),
         glm::normalize(Vec3(0, 1, 1))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Vec3 expected = glm::normalize(glm::transpose(glm::inverse(c.m)) * c.normal);
        const Vec3 got = glm::normalize(desktop::normal_matrix(c.m) * c.normal);
        EXPECT_NEAR(glm::dot(got, expected), 1.0f, 1e-5f)
            << got.x << ", " << got.y << ", " << got.z << " instead of " << expected.x << ", " << expected.y
            << ", " << expected.z;
    }
}

}  // namespace
}  // namespace si
#endif
