/*
 * Appends " and " before each folder but the first, and puts the located path in brackets only
 * where it differs from the stated path.
 */
#include "app/kit/cleaned_places.h"

#include "app/kit/text_formats.h"

namespace morvantide::app {

QString foldersElsewhereText(const std::vector<engine::ElsewhereFolder>& folders) {
  QString text;
  for (const auto& folder : folders) {
    if (!text.isEmpty()) text += QStringLiteral(" and ");
    text += QStringLiteral("your ") + toQString(engine::baseFolderName(folder.base)) + QStringLiteral(" ") +
            toQString(folder.path.string());
    if (folder.located != folder.path) text += QStringLiteral(" (at ") + toQString(folder.located.string()) + ")";
  }
  return text;
}

}  // namespace morvantide::app
