#version 120
// Texture pass: the texture (set 0) tinted by the pass's diffuse colour;
// a second unit (a restored panel's light map) reads set 1.
uniform mat4 worldViewProj;
uniform vec4 diffuse;
attribute vec4 vertex;
attribute vec4 uv0;
attribute vec4 uv1;

void main()
{
    gl_Position = worldViewProj * vertex;
    gl_FrontColor = diffuse;
    gl_BackColor = diffuse;
    gl_TexCoord[0] = uv0;
    gl_TexCoord[1] = uv1;
}
