#version 120
// Per-light pass: Lambert diffuse with the light's range and attenuation.
uniform vec4 lightDiffuse;
uniform vec4 lightAttenuation; // range, constant, linear, quadratic
varying vec3 vNormal;
varying vec3 vToLight;

void main()
{
    float d = length(vToLight);
    vec3 l = vToLight / max(d, 1e-6);
    vec3 n = normalize(vNormal);
    float lambert = max(dot(n, l), 0.0);
    float att = 1.0 / max(lightAttenuation.y + lightAttenuation.z * d
                          + lightAttenuation.w * d * d, 1e-6);
    if (d > lightAttenuation.x)
        att = 0.0;
    gl_FragColor = vec4(lightDiffuse.rgb * lambert * att, 1.0);
}
