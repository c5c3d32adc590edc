#version 120
// Per-light pass: hands the normal and the direction to the light (object
// space) to the fragment program.
uniform mat4 worldViewProj;
uniform vec4 lightPosition;
attribute vec4 vertex;
attribute vec3 normal;
varying vec3 vNormal;
varying vec3 vToLight;

void main()
{
    gl_Position = worldViewProj * vertex;
    vNormal = normal;
    vToLight = lightPosition.xyz - vertex.xyz * lightPosition.w;
}
