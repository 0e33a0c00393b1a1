// Hooks of the headless backend: where its input comes from and who sees its frames.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "runner/platform.h"

namespace qm {

// Called at the start of frame `frame` (numbered from 1) to set the devices.
using HeadlessInputSource = std::function<void(std::int64_t frame, InputDevices&)>;
// Called with each finished frame's screen picture.
using HeadlessPresenter = std::function<void(std::int64_t frame, const Surface& screen)>;

void headless_set_input(Platform& p, HeadlessInputSource source);
void headless_set_presenter(Platform& p, HeadlessPresenter presenter);
// The modal messages shown so far (each also went to stderr).
const std::vector<std::string>& headless_messages(Platform& p);

}  // namespace qm
