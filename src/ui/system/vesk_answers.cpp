#include "ui/system/vesk_answers.h"

#include <QRegularExpression>

#include <array>
#include <string_view>

#include "app/kit/platform_terms.h"
#include "app/kit/text_formats.h"
#include "core/byte_count_format.h"
#include "engine/cleaning/vesk_knowledge_base.h"
#include "ui/system/system_cards.h"

namespace morvantide::ui::vesk_answers {
namespace {

using services::SystemHealthSnapshot;

enum class Topic { storage, memory, processor, junk, security, battery };

struct TopicWords {
  Topic topic;
  std::array<std::string_view, 4> words;
};

// Tried in this order; a word matches anywhere in the question, even inside another word.
constexpr std::array<TopicWords, 6> kTopics{{
    {Topic::storage, {"storage", "disk", "space"}},
    {Topic::memory, {"memory", "ram"}},
    {Topic::processor, {"cpu", "slow", "performance"}},
    {Topic::junk, {"junk", "clean", "cache"}},
    {Topic::security, {"security", "safe", "virus", "malware"}},
    {Topic::battery, {"battery"}},
}};

QString platformText(std::string_view text) { return app::toQString(app::adaptToPlatform(text)); }

QString bytes(std::int64_t count) { return app::toQString(formatByteCount(count)); }

QString answer(Topic topic, const SystemHealthSnapshot& snapshot) {
  using system_cards::percentText;
  switch (topic) {
    case Topic::storage:
      return QStringLiteral("Storage is ") + percentText(snapshot.storageUsedFraction) +
             QStringLiteral(" used, with ") + bytes(snapshot.storageFreeBytes) +
             QStringLiteral(" free. Open Storage Analyzer to see which folders are using the most space.");
    case Topic::memory:
      return QStringLiteral("Memory is ") + percentText(snapshot.memoryUsedFraction) +
             QStringLiteral(
                 " used right now. If that feels high, Memory Optimizer shows which apps are using the "
                 "most and lets you quit them safely.");
    case Topic::processor:
      return QStringLiteral("CPU usage is currently ") + percentText(snapshot.cpuUsageFraction) +
             QStringLiteral(". CPU Monitor shows live per-process usage if something specific is spiking it.");
    case Topic::junk:
      return QStringLiteral("Smart Clean found ") + bytes(snapshot.junkFilesBytes) +
             QStringLiteral(
                 " of caches and logs in your home folder last scan. Nothing gets deleted permanently "
                 "\u2014 Smart Clean moves things to the Trash so you can always recover them.");
    case Topic::security:
      return platformText(
          "Check the Security tab for live Gatekeeper/FileVault/Firewall status, and Malware Scan for a check of your "
          "launch items. Both read real status from macOS, not estimates.");
    case Topic::battery:
      if (!snapshot.batteryFraction) {
        return platformText("I couldn't read a battery on this Mac \u2014 likely a desktop without one.");
      }
      return QStringLiteral("Battery is at ") + percentText(*snapshot.batteryFraction) +
             (snapshot.isCharging ? QStringLiteral(" and charging") : QString()) +
             QStringLiteral(". The Battery tab also shows cycle count and health percentage.");
  }
  return {};
}

}  // namespace

QString greeting() {
  return platformText(
      "Hi, I'm Vesk. Ask me things like \"is it safe to delete com.apple.bird\" or \"what is DerivedData\", or ask "
      "about your storage, memory, CPU, junk files, or security \u2014 I'll use this Mac's real numbers, not "
      "guesses.");
}

QString questionPrefix() { return QStringLiteral("You: "); }

QString respond(const QString& question, const SystemHealthSnapshot& snapshot) {
  namespace kb = engine::VeskKnowledgeBase;
  const QByteArray typed = question.toUtf8();
  const std::string_view name(typed.constData(), typed.size());
  const QString query = question.toLower();
  // A place in the cache folder that the knowledge base does not name is still an application's
  // cache, and is explained as one rather than answered with the junk total.
  static const QRegularExpression cachePlace(QStringLiteral("(^|[\\s~/])\\.cache/\\S"));
  auto entry = kb::lookup(name);
  if (!entry && query.contains(cachePlace)) entry = kb::explain(name, engine::CleanCategory::userCaches);
  if (entry) {
    return (entry->safeToDelete ? QStringLiteral("Safe to delete. ")
                                : QStringLiteral("Worth a second look before deleting. ")) +
           platformText(entry->explanation);
  }
  for (const auto& [topic, words] : kTopics) {
    for (const auto word : words) {
      if (!word.empty() && query.contains(QLatin1String(word.data(), static_cast<qsizetype>(word.size())))) {
        return answer(topic, snapshot);
      }
    }
  }
  return platformText(
      "I can answer questions about storage, memory, CPU, junk files, security, or battery \u2014 all using this "
      "Mac's real current numbers. Try one of those, or open the relevant tab directly from the sidebar.");
}

}  // namespace morvantide::ui::vesk_answers
