// The transform's cached world values against the parent chain walked afresh, through a table of
// changes (some read in between, some not), and the version number readers rely on.

#include <gtest/gtest.h>

#include <functional>

#include "engine/scene/world.h"

namespace si {
namespace {

// Rebuilds the world matrix from local values alone, recursing up to the root, so no cached world
// value can slip into the expected result. The parent's matrix stands on the left: a point passes
// through the object's own local matrix first, then through its ancestors'. A root returns its
// local matrix as it is.
Mat4 walked_matrix(const SceneObject& o) {
    const Transform& t = o.transform();
    Mat4 local = trs(t.local_position(), t.local_rotation(), t.local_scale());
    return o.parent() ? walked_matrix(*o.parent()) * local : local;
}
// The local position is a point in the parent's space, so the parent's matrix alone takes it to
// the world; the object's own rotation and scale do not move its origin.
Vec3 walked_position(const SceneObject& o) {
    const Vec3 p = o.transform().local_position();
    return o.parent() ? transform_point(walked_matrix(*o.parent()), p) : p;
}
// Normalizes after each product on the way down from the root. The comparison below is by ==, so
// the number and order of these steps matter to the last bit.
Quat walked_rotation(const SceneObject& o) {
    const Quat q = o.transform().local_rotation();
    return o.parent() ? glm::normalize(walked_rotation(*o.parent()) * q) : q;
}
// A plain product per component that leaves rotation out. Under a parent scaled (2, 1, 1), a child
// of scale 1 turned by 90 degrees still gives (2, 1, 1); the skew such a pair produces shows up in
// the matrix, not here.
Vec3 walked_scale(const SceneObject& o) {
    const Vec3 s = o.transform().local_scale();
    return o.parent() ? walked_scale(*o.parent()) * s : s;
}

struct Change {
    const char* what;
    std::function<void(SceneObject& a, SceneObject& b, SceneObject& c, SceneObject& d)> apply;
    bool read_after;  // false: the next change comes before anything reads the world values
};

TEST(TransformCache, WorldValuesAlwaysMatchTheParentChainWalkedAfresh) {
    World w;
    SceneObject& a = w.create_object("A");
    SceneObject& b = w.create_object("B", &a);
    SceneObject& c = w.create_object("C", &b);
    SceneObject& d = w.create_object("D");
    // In the labels the root is A, the middle B, the leaf C and the other root D. The changes pile
    // up on the same four objects, so each row starts from the pose the rows before it left, and
    // reordering them changes what is tested.
    const Change changes[] = {
        {"root moves", [](auto& a, auto&, auto&, auto&) { a.transform().set_position(Vec3(1, 2, 3)); }, true},
        {"middle turns",
         [](auto&, auto& b, auto&, auto&) { b.transform().set_local_euler_angles(Vec3(0, 90, 0)); }, true},
        {"root moves, unread",
         [](auto& a, auto&, auto&, auto&) { a.transform().set_position(Vec3(1, 0, 3)); }, false},
        {"and then turns",
         [](auto& a, auto&, auto&, auto&) { a.transform().set_local_euler_angles(Vec3(0, 0, 15)); }, true},
        {"leaf moves locally",
         [](auto&, auto&, auto& c, auto&) { c.transform().set_local_position(Vec3(0, 0, 2)); }, false},
        {"root scales", [](auto& a, auto&, auto&, auto&) { a.transform().set_local_scale(Vec3(2, 1, 1)); },
         false},
        {"root moves again unread",
         [](auto& a, auto&, auto&, auto&) { a.transform().translate(Vec3(0, 1, 0)); }, true},
        {"leaf placed in world space",
         [](auto&, auto&, auto& c, auto&) { c.transform().set_position(Vec3(5, 0, 0)); }, true},
        {"leaf to another root", [](auto&, auto&, auto& c, auto& d) { c.set_parent(&d, false); }, false},
        {"new parent turns",
         [](auto&, auto&, auto&, auto& d) { d.transform().rotate_by(Vec3(0, 0, 1), 30.0f); }, true},
        {"old chain moves", [](auto& a, auto&, auto&, auto&) { a.transform().set_position(Vec3(-4, 0, 0)); },
         true},
        {"leaf back, keeping its pose", [](auto&, auto& b, auto& c, auto&) { c.set_parent(&b, true); }, true},
        {"middle becomes a root", [](auto&, auto& b, auto&, auto&) { b.set_parent(nullptr, true); }, false},
        {"middle turns in world space",
         [](auto&, auto& b, auto&, auto&) { b.transform().rotate_by(Vec3(45, 0, 0), Space::World); }, true},
        {"middle back under the turned root, keeping its local values",
         [](auto& a, auto& b, auto&, auto&) {
             // B is still a root here, so it joins a parent whose rotation has changed with no
             // world value read since.
             a.transform().set_local_euler_angles(Vec3(0, 0, 40));
             b.set_parent(&a, false);
         },
         true},
        {"middle to the top, keeping its local rotation, the leaf at its origin",
         [](auto&, auto& b, auto& c, auto&) {
             // C is B's child at this point. With B a root at (1, 2, 3) and C's local position
             // zero, C's world position has to be (1, 2, 3) too, whatever B's rotation. The next
             // row moves both by changing B's parent alone.
             b.set_parent(nullptr, false);
             b.transform().set_local_position(Vec3(1, 2, 3));
             c.transform().set_local_position(Vec3(0));
         },
         true},
        {"and back under the same root", [](auto& a, auto& b, auto&, auto&) { b.set_parent(&a, false); },
         true},
    };
    // Reads A before B and B before C, so while they form one chain a parent's values are fresh
    // when its child is read. Reading a child whose parent has not been read is left to the next
    // test.
    auto check = [&](const char* after) {
        for (SceneObject* o : {&a, &b, &c, &d}) {
            SCOPED_TRACE(std::string(after) + ", object " + o->name());
            EXPECT_EQ(o->transform().position(), walked_position(*o));
            EXPECT_EQ(o->transform().rotation(), walked_rotation(*o));
            EXPECT_EQ(o->transform().lossy_scale(), walked_scale(*o));
            EXPECT_EQ(o->transform().local_to_world(), walked_matrix(*o));
        }
    };
    check("start");
    for (const Change& ch : changes) {
        ch.apply(a, b, c, d);
        // Skipping the read lets changes stack up on stale values: the leaf's local move, the
        // root's scale and the root's move are checked together. A failure is then reported under
        // the label of the last one.
        if (ch.read_after) check(ch.what);
    }
    // The last row has just been checked, so this reads everything again with no change in
    // between: a repeated read must give the same values.
    check("the end");
}

// A child at its parent's origin (a trigger volume on an enemy, say) read alone, as the physics step
// reads it, without the parent's own world values being read in between.
TEST(TransformCache, AChildAtItsParentsOriginFollowsEveryMoveOfItsParentReadAlone) {
    struct Move {
        const char* what;
        Vec3 position;
        Vec3 euler;
        Vec3 scale;
    };
    // Each row sets position, rotation and scale, so nothing carries over from the row before. The
    // second differs from the first by just 0.01 in x and z, which must still count as a move.
    const Move moves[] = {
        {"a plain move", Vec3(1.5f, 0.9f, -2.25f), Vec3(0), Vec3(1)},
        {"another", Vec3(1.51f, 0.9f, -2.24f), Vec3(0), Vec3(1)},
        {"onto an axis (a zero coordinate)", Vec3(0.0f, 0.9f, 3.0f), Vec3(0), Vec3(1)},
        {"turned and scaled", Vec3(-7, 2, 0.125f), Vec3(10, 33, -5), Vec3(2, 0.5f, 3)},
        {"off the axis again", Vec3(4, 1, 1), Vec3(0, 33, 0), Vec3(1)},
    };
    World w;
    SceneObject& body = w.create_object("Body");
    SceneObject& eye = w.create_object("Eye", &body);
    (void)eye.transform().position();
    for (const Move& m : moves) {
        SCOPED_TRACE(m.what);
        // Taken after the previous round has read the child's world values, so the child is up to
        // date and the coming change is the sole reason for a new number.
        const uint32_t seen = eye.transform().version();
        body.transform().set_position(m.position);
        body.transform().set_local_euler_angles(m.euler);
        body.transform().set_local_scale(m.scale);
        // Asked before any world value is read: the version has to notice the parent's change by
        // itself. The walked values below use the body's local values, so the body's world values
        // stay unread.
        EXPECT_NE(eye.transform().version(), seen);
        EXPECT_EQ(eye.transform().position(), walked_position(eye));
        EXPECT_EQ(eye.transform().rotation(), walked_rotation(eye));
        EXPECT_EQ(eye.transform().lossy_scale(), walked_scale(eye));
        // A zero local offset stays zero under any rotation and scale, so the child's position
        // equals the body's exactly, even in the row scaled by (2, 0.5, 3).
        EXPECT_EQ(eye.transform().position(), m.position);
    }
}

// Versions are compared for equal or different and nothing else; how far the number moves per
// change is left open.
TEST(TransformCache, TheVersionMovesWhenTheWorldPoseMayHaveChanged) {
    World w;
    SceneObject& root = w.create_object("Root");
    SceneObject& child = w.create_object("Child", &root);
    SceneObject& other = w.create_object("Other");
    (void)child.transform().position();
    const uint32_t seen = child.transform().version();
    (void)child.transform().position();
    EXPECT_EQ(child.transform().version(), seen) << "reading changes nothing";
    other.transform().set_position(Vec3(1, 0, 0));
    EXPECT_EQ(child.transform().version(), seen) << "an unrelated object moved";

    root.transform().set_position(Vec3(0, 3, 0));
    const uint32_t after_parent = child.transform().version();
    EXPECT_NE(after_parent, seen) << "the parent moved";
    root.transform().set_position(Vec3(0, 4, 0));  // unread since: the reader has not looked yet
    // Two parent moves came without a read of the child's position in between; the second must
    // win, giving y = 4 and not 3.
    EXPECT_EQ(child.transform().position(), Vec3(0, 4, 0));
    const uint32_t read = child.transform().version();
    // The child sits at the root's origin, so this turn leaves its position alone and changes its
    // rotation. The version covers the whole pose and must move.
    root.transform().set_local_rotation(angle_axis(90, Vec3(0, 1, 0)));
    EXPECT_NE(child.transform().version(), read) << "the parent turned after the child was read";

    const uint32_t before_reparent = child.transform().version();
    (void)child.transform().rotation();
    child.set_parent(&other, false);
    EXPECT_NE(child.transform().version(), before_reparent) << "a new parent";
    // The local position stayed zero through the change of parent, so the child lands where the
    // other object was put earlier.
    EXPECT_EQ(child.transform().position(), Vec3(1, 0, 0));
}

}  // namespace
}  // namespace si
