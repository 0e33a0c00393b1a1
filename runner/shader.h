// Shaders by index, with their uniforms and samplers looked up by name, and the one current
// shader. The shaders themselves run on the CPU inside the drawing code (palette_shader.h,
// fade_shader.h); here is the state the game writes and they read.
//
// Uniform values and sampler bindings belong to their shader: they keep their last value across
// shader_set and shader_reset and across frames, and are cleared only when a new runner starts.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

namespace qm {

inline constexpr int FadeShader = 0;
inline constexpr int PaletteShader = 1;
inline constexpr int kNoShader = -1;

// A handle for a uniform (or sampler) of a shader; -1 when the shader has no such name.
int shader_get_uniform(int shader, std::string_view name);
int shader_get_sampler_index(int shader, std::string_view name);

void shader_set(int shader);
void shader_reset();
int shader_current();

void shader_set_uniform_f(int handle, std::initializer_list<float> values);
void shader_set_uniform_i(int handle, std::initializer_list<int> values);
void shader_set_uniform_f_array(int handle, std::span<const float> values);
// Binds a texture to a sampler.
void texture_set_stage(int sampler, int texture);

// The values last set through a handle (empty when none were); a sampler's is its texture.
const std::vector<float>& shader_uniform_values(int handle);
// One value of a uniform by its shader and name: `fallback` when it was never set.
float shader_uniform(int shader, std::string_view name, std::size_t at = 0, float fallback = 0.0f);
// The texture bound to a sampler, or -1.
int shader_sampler_texture(int shader, std::string_view name);
// Grows whenever a value of the shader changes, so the drawing code can keep what it worked out
// from the values until they change.
std::uint64_t shader_version(int shader);
// Grows whenever the value set through this handle changes: what is worked out from a few
// uniforms is kept until one of those changes.
std::uint64_t shader_uniform_version(int handle);

// Forgets every value (a new runner).
void shader_clear_all();

}  // namespace qm
