// Effects.fx: the effect of the scene drawing, compiled by fxc into FX/Effects.fxo.
//
// Effect file format (one directive a line; "//" starts a comment outside GLSL):
//   float4x4|float4|float3|float2|float|int|bool name[N]   a typed variable (a GLSL uniform)
//   Texture2D name                                        a texture (a sampler2D uniform)
//   raw GlslType name[N] size Bytes                       a raw variable: a std140 uniform block
//                                                         holding the one member "GlslType name[N]"
//   common ... end                                        GLSL shared by every stage
//   vertex|geometry|fragment Name ... end                 one GLSL stage with its main();
//                                                         vertex inputs read "in type name : SEMANTICn;"
//   technique Name                                        numbered passes, each naming its stages,
//     pass 0 vertex V [geometry G] fragment F [define NAME=VALUE]... [branch BOOL]
//   end                                                   branch: one program for each value of the
//                                                         bool variable, holding it as a constant
// Variables and common blocks are declared in front of every stage in file order,
// after "#version 330 core" and the pass's defines. Matrices are row-vector
// matrices uploaded as they are: GLSL multiplies M * v.

common
struct DirectionalLight {
  vec4 ambient;
  vec4 diffuse;
  vec4 specular;
  vec3 direction;
  float pad;
};

struct Material {
  vec4 ambient;
  vec4 diffuse;
  vec4 specular;  // w: the specular power
  vec4 reflect;
};
end

float4x4 gWorldViewProj
float4x4 gWorld
float4x4 gWorldInvTranspose
float4x4 gTexTransform
float3 gEyePosW
float4 gFogColor
float gFogStart
float gFogRange
bool gUseTextures
raw DirectionalLight gDirLights[3] size 192
raw Material gMaterial size 64
Texture2D gDiffuseMap

common
#ifdef LIGHT_COUNT
// Base colour lit by the first LIGHT_COUNT lights: ambient and diffuse scale it,
// the specular highlight adds to it.
vec3 LitColor(vec3 base, vec3 normalW, vec3 posW) {
  vec3 n = normalW;
  float length2 = dot(n, n);
  n = length2 > 0.0 ? n * inversesqrt(length2) : vec3(0.0);
  vec3 toEye = gEyePosW - posW;
  float eyeDistance2 = dot(toEye, toEye);
  toEye = eyeDistance2 > 0.0 ? toEye * inversesqrt(eyeDistance2) : vec3(0.0);

  vec3 ambient = vec3(0.0);
  vec3 diffuse = vec3(0.0);
  vec3 specular = vec3(0.0);
  for (int i = 0; i < LIGHT_COUNT; ++i) {
    ambient += gMaterial.ambient.rgb * gDirLights[i].ambient.rgb;
    vec3 toLight = -gDirLights[i].direction;
    float lambert = dot(toLight, n);
    if (lambert > 0.0) {
      diffuse += lambert * gMaterial.diffuse.rgb * gDirLights[i].diffuse.rgb;
      vec3 mirrored = reflect(-toLight, n);
      float highlight = pow(max(dot(mirrored, toEye), 0.0), max(gMaterial.specular.w, 1.0));
      specular += highlight * gMaterial.specular.rgb * gDirLights[i].specular.rgb;
    }
  }
  return base * (ambient + diffuse) + specular;
}
#endif
end

vertex VertexPNC
in vec3 posL : POSITION0;
in vec3 normalL : NORMAL0;
in vec4 color : COLOR0;
out vec3 posW;
out vec3 normalW;
out vec4 baseColor;
void main() {
  posW = (gWorld * vec4(posL, 1.0)).xyz;
  normalW = mat3(gWorldInvTranspose) * normalL;
  baseColor = color;
  gl_Position = gWorldViewProj * vec4(posL, 1.0);
}
end

vertex VertexPNCT
in vec3 posL : POSITION0;
in vec3 normalL : NORMAL0;
in vec4 color : COLOR0;
in vec2 texCoord : TEXCOORD0;
out vec3 posW;
out vec3 normalW;
out vec4 baseColor;
out vec2 uv;
void main() {
  posW = (gWorld * vec4(posL, 1.0)).xyz;
  normalW = mat3(gWorldInvTranspose) * normalL;
  baseColor = color;
  uv = (gTexTransform * vec4(texCoord, 0.0, 1.0)).xy;
  gl_Position = gWorldViewProj * vec4(posL, 1.0);
}
end

vertex VertexPC
in vec3 posL : POSITION0;
in vec4 color : COLOR0;
out vec4 baseColor;
void main() {
  baseColor = color;
  gl_Position = gWorldViewProj * vec4(posL, 1.0);
}
end

fragment LitPNC
in vec3 posW;
in vec3 normalW;
in vec4 baseColor;
out vec4 fragColor;
void main() {
  vec3 lit = LitColor(baseColor.rgb, normalW, posW);
  fragColor = vec4(clamp(lit, 0.0, 1.0), clamp(gMaterial.diffuse.a, 0.0, 1.0));
}
end

// With textures on and none bound the texture reads as black, as in Direct3D.
// The passes branch on gUseTextures: without textures no uv is read or interpolated.
fragment LitPNCT
in vec3 posW;
in vec3 normalW;
in vec4 baseColor;
in vec2 uv;
out vec4 fragColor;
void main() {
  vec3 base = baseColor.rgb;
  if (gUseTextures) base *= texture(gDiffuseMap, uv).rgb;
  vec3 lit = LitColor(base, normalW, posW);
  fragColor = vec4(clamp(lit, 0.0, 1.0), clamp(gMaterial.diffuse.a, 0.0, 1.0));
}
end

fragment UnlitPC
in vec4 baseColor;
out vec4 fragColor;
void main() {
  fragColor = vec4(clamp(baseColor.rgb, 0.0, 1.0), clamp(gMaterial.diffuse.a, 0.0, 1.0));
}
end

technique Light1PNC
  pass 0 vertex VertexPNC fragment LitPNC define LIGHT_COUNT=1
end
technique Light2PNC
  pass 0 vertex VertexPNC fragment LitPNC define LIGHT_COUNT=2
end
technique Light3PNC
  pass 0 vertex VertexPNC fragment LitPNC define LIGHT_COUNT=3
end

technique Light1PNCT
  pass 0 vertex VertexPNCT fragment LitPNCT define LIGHT_COUNT=1 branch gUseTextures
end
technique Light2PNCT
  pass 0 vertex VertexPNCT fragment LitPNCT define LIGHT_COUNT=2 branch gUseTextures
end
technique Light3PNCT
  pass 0 vertex VertexPNCT fragment LitPNCT define LIGHT_COUNT=3 branch gUseTextures
end

// Lines and points are not lit: the light count does not change them.
technique Light1PC
  pass 0 vertex VertexPC fragment UnlitPC
end
technique Light2PC
  pass 0 vertex VertexPC fragment UnlitPC
end
technique Light3PC
  pass 0 vertex VertexPC fragment UnlitPC
end
