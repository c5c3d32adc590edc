#version 120
// Ambient pass: the scene's ambient light times the surface's ambient colour.
// A light-map unit on this pass reads texture-coordinate set 1.
uniform mat4 worldViewProj;
uniform vec4 ambient;
attribute vec4 vertex;
attribute vec4 uv1;

void main()
{
    gl_Position = worldViewProj * vertex;
    gl_FrontColor = vec4(ambient.rgb, 1.0);
    gl_BackColor = gl_FrontColor;
    gl_TexCoord[0] = uv1;
}
