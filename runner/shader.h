// Shaders by index, with their uniforms and samplers looked up by name. The shaders themselves run
// on the CPU in the renderer; here they are the uniform tables the game writes into.
#pragma once

#include <string_view>
#include <vector>

namespace qm {

inline constexpr int FadeShader = 0;
inline constexpr int PaletteShader = 1;

// A handle for a uniform (or sampler) of a shader; -1 when the shader has no such name.
int shader_get_uniform(int shader, std::string_view name);
int shader_get_sampler_index(int shader, std::string_view name);

void shader_set_uniform_f(int handle, std::initializer_list<float> values);
void shader_set_uniform_i(int handle, std::initializer_list<int> values);
void shader_set_uniform_f_array(int handle, const std::vector<float>& values);
// The values last set through a handle (empty when none were).
const std::vector<float>& shader_uniform_values(int handle);

}  // namespace qm
