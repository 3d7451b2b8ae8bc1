/*
 * Holds the renderer's GLSL as raw strings, and WithDefine, which derives variants from them. The
 * stages link through outputs and inputs of the same name: the lit, glow, effect and interface
 * shaders come as vertex and fragment pairs, while the blit vertex shader feeds the copy and the
 * three bloom fragments. Attribute locations are written into the text, so vertex buffers have to
 * be set up to match them. kFxFragment and kUIFragment select code with #ifdef, which is what the
 * defines are for.
 */
#include "engine/gl/ShaderSources.h"

#include <cstring>

namespace engine::gl::shaders {

// The #version line has to come first in a shader, so the define goes in after it instead of at
// the front. The strings here open with #version directly after the raw string's bracket for the
// same reason.
std::string WithDefine(const char* source, const char* name) {
    const char* eol = std::strchr(source, '\n');
    // The + 1 keeps the first line's newline, so the directive starts on a line of its own.
    std::string s(source, eol ? size_t(eol - source + 1) : std::strlen(source));
    s += std::string("#define ") + name + "\n";
    if (eol) s += eol + 1;
    return s;
}

// A mat4 attribute takes four locations, one per column: iModel fills 3 to 6 and iColor starts at
// 7. Multiplying by the model after dividing by the squared scale leaves the normal divided by the
// scale once: with x scaled by 2, a normal of (1, 1, 0) becomes (0.5, 1, 0) before rotation. Its
// length is not restored here but in the fragment shader. iEmission.w is a switch for the rings,
// not part of the colour, and -9 lies far from both ring heights.
const char* const kLitVertex = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in float aTint;
layout(location = 3) in mat4 iModel;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iEmission;
uniform mat4 uViewProj;
out vec3 vNormal;
out vec3 vWorld;
out vec4 vColor;
out vec3 vEmission;
out float vRing;  // height on the bulb for its rings; below -1 on other meshes
void main() {
    vec4 wp = iModel * vec4(aPos, 1.0);
    vRing = iEmission.w > 0.5 ? aPos.y : -9.0;
    // Inverse-transpose for rotation times scale: divide by the squared axis lengths.
    vec3 s2 = vec3(dot(iModel[0].xyz, iModel[0].xyz), dot(iModel[1].xyz, iModel[1].xyz), dot(iModel[2].xyz, iModel[2].xyz));
    vNormal = mat3(iModel) * (aNormal / max(s2, vec3(1e-8)));
    vWorld = wp.xyz;
    vColor = vec4(iColor.rgb * aTint, iColor.a);
    vEmission = iEmission.rgb;
    gl_Position = uViewProj * wp;
}
)";

// uLightDir points towards the light and is used as it comes, so it must have unit length. The
// wrapped light fades out at a dot product of -0.35 rather than 0, where it is still 0.35 / 1.35,
// about 0.26. uUnlit = 1 drops the shading but not the emission. The glow blend is complete once
// the strongest emission channel reaches 0.4; a brightest channel of 1 then becomes 1 - exp(-2.4),
// about 0.91. Rings sit at heights 0.1 and -0.1 and darken by up to 55 percent, only as far as the
// surface glows.
const char* const kLitFragment = R"(#version 300 es
precision highp float;
uniform vec3 uLightDir;
uniform vec3 uCamPos;
uniform float uUnlit;
in vec3 vNormal;
in vec3 vWorld;
in vec4 vColor;
in vec3 vEmission;
in float vRing;
out vec4 oColor;
void main() {
    vec3 n = normalize(vNormal);
    vec3 v = normalize(uCamPos - vWorld);
    float wrap = clamp((dot(n, uLightDir) + 0.35) / 1.35, 0.0, 1.0);
    vec3 sky = vec3(0.66, 0.70, 0.80), ground = vec3(0.34, 0.31, 0.36);
    vec3 ambient = mix(ground, sky, n.y * 0.5 + 0.5);
    vec3 light = ambient * 0.62 + vec3(1.0, 0.97, 0.92) * wrap * wrap * 0.7;
    vec3 h = normalize(uLightDir + v);
    float spec = pow(max(dot(n, h), 0.0), 28.0) * 0.16;
    float rim = pow(1.0 - max(dot(n, v), 0.0), 3.0) * 0.12;
    vec3 lit = vColor.rgb * light + vec3(spec) + sky * rim;
    vec3 base = mix(lit, vColor.rgb, uUnlit);
    // Glowing surfaces brighten by their emission, still shaded by the light so the facets
    // read, then roll off by their brightest channel: the hue is kept instead of burning
    // out to white.
    float e = max(vEmission.r, max(vEmission.g, vEmission.b));
    vec3 g = base + vEmission * (0.55 + 0.45 * wrap);
    float m = max(g.r, max(g.g, g.b));
    vec3 c = mix(base + vEmission, g * ((1.0 - exp(-2.4 * m)) / max(m, 1e-4)), clamp(e * 2.5, 0.0, 1.0));
    // A lit bulb wears two dark rings: a shape cue besides its brightness.
    float ring = min(abs(vRing - 0.1), abs(vRing + 0.1));
    c *= 1.0 - 0.55 * clamp(e * 2.5, 0.0, 1.0) * (1.0 - smoothstep(0.012, 0.024, ring));
    oColor = vec4(c, vColor.a);
}
)";

// Reads only the position, at the same location as in the lit shader. The model matrix is a
// uniform here, so each draw covers one object.
const char* const kGlowVertex = R"(#version 300 es
layout(location = 0) in vec3 aPos;
uniform mat4 uViewProj;
uniform mat4 uModel;
void main() { gl_Position = uViewProj * (uModel * vec4(aPos, 1.0)); }
)";

// Writes uBloom's colour unshaded; its alpha is not used.
const char* const kGlowFragment = R"(#version 300 es
precision mediump float;
uniform vec4 uBloom;
out vec4 oColor;
void main() { oColor = vec4(uBloom.rgb, 1.0); }
)";

// Vertices are already in world space, hence no model matrix. The kind arrives as a float: adding
// 0.5 before truncating rounds it, so 2.999 still gives 3, and flat is required because integers
// cannot be interpolated.
const char* const kFxVertex = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aKind;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
flat out int vKind;
void main() {
    vUv = aUv;
    vColor = aColor;
    vKind = int(aKind + 0.5);
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// Built twice: with FX_BACKGROUND for background sprites, plain for particles and trails.
const char* const kFxFragment = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
flat in int vKind;
out vec4 oColor;
void main() {
    vec4 c = vColor;
#ifdef FX_BACKGROUND
    // Background: a gentle vertical gradient with a soft vignette.
    vec2 q = vUv - 0.5;
    float g = mix(0.78, 1.12, vUv.y);
    float vig = 1.0 - 0.55 * dot(q, q);
    c.rgb *= g * vig;
#else
    if (vKind == 1) {
        // Particle: a soft round spot with a brighter core.
        float d = length(vUv * 2.0 - 1.0);
        c.a *= smoothstep(1.0, 0.15, d);
        c.rgb += (1.0 - smoothstep(0.0, 0.45, d)) * 0.35;
    } else if (vKind == 3) {
        // Trail: soft edges across the ribbon.
        c.a *= smoothstep(1.0, 0.25, abs(vUv.y * 2.0 - 1.0));
    }
#endif
    oColor = c;
}
)";

// Needs no vertex buffer, only a draw of three vertices. IDs 0, 1 and 2 give p = (0, 0), (2, 0)
// and (0, 2), which become the corners (-1, -1), (3, -1) and (-1, 3). That one triangle covers the
// screen, and vUv runs from 0 to 1 over the visible part.
const char* const kBlitVertex = R"(#version 300 es
out vec2 vUv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Samples the texture over its full extent, without the clamp and box of the bloom shaders, and
// forces alpha to 1.
const char* const kCopyFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D _MainTex;
in vec2 vUv;
out vec4 oColor;
void main() { oColor = vec4(texture(_MainTex, vUv).rgb, 1.0); }
)";

// Each tap falls on the corner shared by 2x2 texels, so linear filtering averages them evenly: in
// a block spanning 0 to 4 the centre is 2 and the taps sit at 1 and 3. Clamping comes before the
// move onto the storage, because the sampler's own edge mode acts only at the storage's border and
// would let taps read past the map's box.
const char* const kBloomDownFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D _GlowMap;
uniform vec2 uGlowTexel;
uniform highp vec4 uGlowClamp;  // the map's first and last texel centres
uniform highp vec4 uGlowBox;    // from the map onto its storage: scale, offset
in vec2 vUv;
out vec4 oColor;
// Taps are placed as on the whole map (at this precision); only the move onto the storage is
// computed at full precision, so the map's box holds the texels the whole map would.
vec3 Glow(highp vec2 uv) { return texture(_GlowMap, clamp(uv, uGlowClamp.xy, uGlowClamp.zw) * uGlowBox.xy + uGlowBox.zw).rgb; }
void main() {
    // Four bilinear taps cover the 4x4 glow-map texels under one quarter-size texel.
    vec3 s = Glow(vUv + uGlowTexel * vec2(-1.0, -1.0));
    s += Glow(vUv + uGlowTexel * vec2(1.0, -1.0));
    s += Glow(vUv + uGlowTexel * vec2(-1.0, 1.0));
    s += Glow(vUv + uGlowTexel * vec2(1.0, 1.0));
    oColor = vec4(s * 0.25, 1.0);
}
)";

// The weights are summed without being normalized, so they must add up to 1 for the blur to keep
// its brightness. Offsets have two components, which leaves the blur's shape to whoever fills
// uTaps. The array size and the loop bound have to change together.
const char* const kBloomBlurFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D _MainTex;
uniform vec2 uTexel;
uniform vec3 uTaps[33];         // offset in texels, weight
uniform highp vec4 uMainClamp;  // the source's first and last texel centres
uniform highp vec4 uMainBox;    // from the source onto its storage: scale, offset
in vec2 vUv;
out vec4 oColor;
vec3 Source(highp vec2 uv) { return texture(_MainTex, clamp(uv, uMainClamp.xy, uMainClamp.zw) * uMainBox.xy + uMainBox.zw).rgb; }
void main() {
    vec3 s = vec3(0.0);
    for (int i = 0; i < 33; ++i) s += Source(vUv + uTaps[i].xy * uTexel) * uTaps[i].z;
    oColor = vec4(s, 1.0);
}
)";

const char* const kBloomAddFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D _MainTex;
uniform sampler2D _GlowMap;
uniform vec2 uTexel;
uniform float uIntensity;
uniform highp vec4 uGlowClamp;  // the glow map's first and last texel centres
uniform highp vec4 uGlowBox;    // from the glow map onto its storage: scale, offset
uniform highp vec4 uMainClamp;  // the same for the blurred halo
uniform highp vec4 uMainBox;
in vec2 vUv;
out vec4 oColor;
vec3 Halo(highp vec2 uv) { return texture(_MainTex, clamp(uv, uMainClamp.xy, uMainClamp.zw) * uMainBox.xy + uMainBox.zw).rgb; }
void main() {
    vec3 s = Halo(vUv + uTexel * vec2(-0.5, -0.5));
    s += Halo(vUv + uTexel * vec2(0.5, -0.5));
    s += Halo(vUv + uTexel * vec2(-0.5, 0.5));
    s += Halo(vUv + uTexel * vec2(0.5, 0.5));
    // The halo rolls off instead of saturating, and lies lightly over the glowing object
    // itself so that keeps its own colour.
    vec3 h = vec3(1.0) - exp(-s * 0.25 * uIntensity);
    highp vec2 g = vUv;
    vec3 o = texture(_GlowMap, clamp(g, uGlowClamp.xy, uGlowClamp.zw) * uGlowBox.xy + uGlowBox.zw).rgb;
    float own = max(o.r, max(o.g, o.b));
    oColor = vec4(h * (1.0 - 0.55 * clamp(own * 2.0, 0.0, 1.0)), 1.0);
}
)";

// Maps pixel 0 to -1 and uScreen to +1 with y growing upwards: on a width of 1920, x = 480 gives
// -0.5. vParams is interpolated like the rest, so all vertices of one shape must carry the same
// values for its mode and sizes to hold across it.
const char* const kUIVertex = R"(#version 300 es
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aColor2;
layout(location = 4) in vec4 aColor3;
layout(location = 5) in vec4 aParams;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
out vec4 vColor2;
out vec4 vColor3;
out vec4 vParams;
void main() {
    vUv = aUv;
    vColor = aColor;
    vColor2 = aColor2;
    vColor3 = aColor3;
    vParams = aParams;
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Modes (params.x): 0 rounded rect, 1 circle, 2 brush stroke, 3 text, 4 soft shadow. Built
// three times: with UI_TEXT for text, UI_BRUSH for brush strokes, plain for the other shapes;
// a software rasterizer runs every branch of a shader, so each program keeps only its own.
// Shapes: uv = pixel offset from the centre, params.yz = half size, params.w = corner radius.
// Text: uv = atlas coordinates, params.y = atlas pixels per screen pixel, params.z = outline
// width and params.w = glow width (atlas pixels); colour2 = outline, colour3 = glow.
const char* const kUIFragment = R"(#version 300 es
precision highp float;
uniform sampler2D uFont;
uniform float uSpread;
in vec2 vUv;
in vec4 vColor;
in vec4 vColor2;
in vec4 vColor3;
in vec4 vParams;
out vec4 oColor;
float roundBox(vec2 p, vec2 b, float r) {
    vec2 q = abs(p) - b + r;
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
float hash(vec2 p) { return fract(sin(dot(p, vec2(12.9898, 78.233))) * 43758.5453); }
void main() {
#ifdef UI_TEXT
    {
        float dist = (texture(uFont, vUv).r - 0.5) * uSpread * 2.0;  // atlas pixels, + inside
        float px = max(fwidth(dist), 1e-3);
        float face = clamp(dist / px + 0.5, 0.0, 1.0);
        float outline = vParams.z > 0.0 ? clamp((dist + vParams.z) / px + 0.5, 0.0, 1.0) : 0.0;
        float glow = vParams.w > 0.0 ? clamp(1.0 + dist / vParams.w, 0.0, 1.0) : 0.0;
        glow *= glow;
        vec4 c = vec4(vColor3.rgb, vColor3.a * glow);
        c = mix(c, vec4(vColor2.rgb, 1.0), outline * vColor2.a);
        c = mix(c, vec4(vColor.rgb, 1.0), face);
        c.a = max(max(face * vColor.a, outline * vColor2.a), vColor3.a * glow);
        oColor = c;
    }
#else
    vec2 p = vUv;
    vec2 b = vParams.yz;
    float d;
#ifdef UI_BRUSH
    {
        // Brush stroke: a rounded band whose edges wobble and thin out at the ends.
        float t = clamp(p.x / max(b.x, 1.0) * 0.5 + 0.5, 0.0, 1.0);
        float wob = sin(p.x * 0.045) * 0.08 + sin(p.x * 0.13 + 1.7) * 0.04;
        float th = b.y * (0.75 + 0.25 * sin(t * 3.14159)) * (1.0 + wob);
        d = max(abs(p.y + b.y * 0.1 * sin(t * 6.2831)) - th, abs(p.x) - b.x);
        d += (hash(floor(p * 0.25)) - 0.5) * 0.6;
    }
#else
    int mode = int(vParams.x + 0.5);
    if (mode == 4) {
        float s = roundBox(p, b, vParams.w);
        oColor = vec4(vColor.rgb, vColor.a * (1.0 - smoothstep(-8.0, 14.0, s)));
        return;
    }
    d = mode == 1 ? length(p) - min(b.x, b.y) : roundBox(p, b, min(vParams.w, min(b.x, b.y)));
#endif
    float a = clamp(0.5 - d, 0.0, 1.0);
    oColor = vec4(vColor.rgb, vColor.a * a);
#endif
}
)";

}  // namespace engine::gl::shaders
