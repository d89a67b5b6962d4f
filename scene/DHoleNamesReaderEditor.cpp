// The editor's SONNAMES record: a label's name goes on over the next tokens of
// one field; the token that ends it is handed back to the record loop. The
// viewer's own rule is in viewer_only/DHoleNamesReader.cpp.
#include <optional>
#include <string>
#include <string_view>

#include "scene/FieldSplitter.h"
#include "scene/ProjectNumbers.h"
#include "scene/ProjectRecordReading.h"
#include "scene/ProjectTokenSource.h"
#include "scene/ZuDHoles.h"

using projectfile::WithoutEnds;

void ZuDHoles::ReadNamesRecord(ProjectTokenSource& tokens, std::int32_t tokensToSkip, std::int32_t count,
                               std::optional<std::string>& nextToken) {
  nextToken.reset();
  std::string_view token;
  if (!projectfile::SkipTokens(tokens, tokensToSkip) || count < 1 || !tokens.Read(token)) return;
  FieldSplitter label;
  FieldSplitter continuation;
  for (std::int32_t i = 0; i < count; ++i) {
    label.SetText(token);
    label.Split(',');
    const math::float3 position{projectfile::ReadFloat(label.Field(1)), projectfile::ReadFloat(label.Field(3)),
                                projectfile::ReadFloat(label.Field(2))};
    std::string nameText(label.Field(4));
    bool delivered = false;
    while ((delivered = tokens.Read(token))) {
      continuation.SetText(token);
      if (continuation.Split(',').size() != 1) break;
      nameText += ' ';
      nameText += continuation.Field(1);
    }
    mCollarLabels.push_back({position, std::string(WithoutEnds(nameText))});
    if (!delivered) return;
  }
  nextToken.emplace(token);
}
