// Pentaro.fx: the effect of the legacy viewer, compiled when it starts.
// Vertex colours lit by an ambient level and two directional lights; vertices
// without a normal (lines, points, drill holes) keep their colour unlit.

float4x4 World
float4x4 View
float4x4 Projection
float4 vLightDir[2]
float4 vLightColor[2]
float AmbientIntensity
Texture2D txDiffuse

vertex VS
in vec3 pos : POSITION0;
in vec3 normal : NORMAL0;
in vec4 color : COLOR0;
out vec3 normalW;
out vec4 baseColor;
void main() {
  normalW = mat3(World) * normal;
  baseColor = color;
  gl_Position = Projection * (View * (World * vec4(pos, 1.0)));
}
end

fragment PS
in vec3 normalW;
in vec4 baseColor;
out vec4 fragColor;
void main() {
  float length2 = dot(normalW, normalW);
  vec3 light = vec3(1.0);
  if (length2 > 0.0) {
    vec3 n = normalW * inversesqrt(length2);
    light = vec3(0.5 * AmbientIntensity);
    for (int i = 0; i < 2; ++i) {
      vec3 toLight = vLightDir[i].xyz;
      float toLight2 = dot(toLight, toLight);
      if (toLight2 > 0.0) {
        float lambert = max(dot(n, toLight * inversesqrt(toLight2)), 0.0);
        light += lambert * (vec3(i == 0 ? 0.5 : 0.25) + vLightColor[i].rgb);
      }
    }
  }
  fragColor = vec4(clamp(baseColor.rgb * light, 0.0, 1.0), baseColor.a);
}
end

fragment Unlit
in vec3 normalW;
in vec4 baseColor;
out vec4 fragColor;
void main() {
  fragColor = baseColor;
}
end

technique Render
  pass 0 vertex VS fragment PS
end

technique RenderLight
  pass 0 vertex VS fragment Unlit
end
