// The viewer's SONNAMES record: a quoted name with blanks goes on over the next
// tokens until one ends in a double quote; a label without a name field is not
// continued. Nothing is read ahead.
#include <optional>
#include <string>
#include <string_view>

#include "scene/FieldSplitter.h"
#include "scene/ProjectNumbers.h"
#include "scene/ProjectRecordReading.h"
#include "scene/ProjectTokenSource.h"
#include "scene/ZuDHoles.h"

void ZuDHoles::ReadNamesRecord(ProjectTokenSource& tokens, std::int32_t tokensToSkip, std::int32_t count,
                               std::optional<std::string>& nextToken) {
  nextToken.reset();
  if (!projectfile::SkipTokens(tokens, tokensToSkip)) return;
  std::string_view token;
  FieldSplitter label;
  for (std::int32_t i = 0; i < count; ++i) {
    if (!tokens.Read(token)) return;
    label.SetText(token);
    label.Split(',');
    const math::float3 position{projectfile::ReadFloat(label.Field(1)), projectfile::ReadFloat(label.Field(3)),
                                projectfile::ReadFloat(label.Field(2))};
    std::string nameText(label.Field(4));
    bool cutOff = false;
    while (!nameText.empty() && nameText.back() != '"') {
      if (!tokens.Read(token)) {
        cutOff = true;
        break;
      }
      nameText += ' ';
      nameText += token;
    }
    mCollarLabels.push_back({position, std::string(projectfile::WithoutEnds(nameText))});
    if (cutOff) return;
  }
}
