/*
 * Builds each row in one string and hands it to the output file in a single write. The player,
 * camera, palette and boss are looked up anew for every row, and one that is not found leaves its
 * columns empty, so the later columns keep their places. A failed write or close is thrown as
 * OutputError.
 */
#include "framework/trace.h"

#include <charconv>

#include "collision/instance_services.h"
#include "framework/globals.h"
#include "level/boss.h"
#include "player/player.h"
#include "presentation/camera.h"
#include "presentation/palette.h"

namespace qm {

namespace {

// The names stand in the order writeRow appends its fields; a column added here needs its field at
// the same place there.
constexpr const char* kHeader =
    "frame,room,PosX,PosY,Xsp,Ysp,Gsp,Angle,Grounded,Spinning,Jumping,Animation,Death,ViewX,ViewY,FadeValue,"
    "Character,BossHp,BossState,CameraTarget\n";

// The object the camera follows: the Target itself when it names an object, else the object of the
// instance it names (noone when that instance is not active).
Real camera_target_object(const Camera& c) {
    if (c.Target < static_cast<double>(kFirstInstanceId)) return c.Target;
    const Instance* target = instance_named(c.Target);
    return target ? Real(target->object_index) : Real(noone);
}

}  // namespace

std::string trace_number(double v) {
    // The shortest form of a double takes at most 24 characters, so 32 suffice. to_chars writes no
    // terminator, hence the end pointer below.
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

Trace::Trace(const std::string& path) : out_(path) {
    if (!out_.write(kHeader)) throw OutputError(out_.failure("the trace"));
}

void Trace::finish() {
    if (!out_.close()) throw OutputError(out_.failure("the trace"));
}

void Trace::writeRow(Runner& r) {
    std::string row = std::to_string(r.frame()) + "," + std::to_string(r.room());
    const auto num = [&](Real v) { row += "," + trace_number(v.value()); };
    const auto flag = [&](bool b) { row += b ? ",1" : ",0"; };
    // Each field brings its own leading comma, so n commas make n empty fields.
    const auto empty = [&](int n) { row.append(static_cast<std::size_t>(n), ','); };
    if (const Player* p = find<Player>()) {
        num(p->PosX); num(p->PosY); num(p->Xsp); num(p->Ysp); num(p->Gsp); num(p->Angle);
        flag(p->Grounded); flag(p->Spinning); flag(p->Jumping); num(p->Animation); flag(p->Death);
    } else {
        // Six numbers, three flags, Animation and Death.
        empty(11);
    }
    if (const Camera* c = find<Camera>()) {
        num(c->ViewX); num(c->ViewY);
    } else {
        empty(2);
    }
    if (const Palette* p = find<Palette>()) num(p->FadeValue);
    else empty(1);
    num(global.Character);
    if (const Boss* b = find<Boss>()) {
        num(b->Hp); num(b->State);
    } else {
        empty(2);
    }
    // Looked up again because CameraTarget is the last column.
    if (const Camera* c = find<Camera>()) num(camera_target_object(*c));
    else empty(1);
    row += '\n';
    if (!out_.write(row)) throw OutputError(out_.failure("the trace"));
}

}  // namespace qm
