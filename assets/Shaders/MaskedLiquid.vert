// The liquid inside a glass: the liquid's body with its world position handed on, so the fragment
// stage can look the position up in the glass's cavity mask. The refraction and reflection piece
// (Water2DVertex) is put in front of it.
in vec3 a_position;
in vec2 a_uv;
in vec4 a_color;
uniform mat4 eng_MatrixVP;
uniform mat4 eng_MatrixM;
out vec2 v_uv;
out vec4 v_color;
out vec2 v_world;
void main() {
    vec4 world = eng_MatrixM * vec4(a_position, 1.0);
    v_uv = a_uv;
    v_color = a_color;
    v_world = world.xy;
    Water2DVertex(a_position);
    gl_Position = eng_MatrixVP * world;
}
