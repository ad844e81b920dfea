#pragma once

#include <QString>

#include "services/health/system_health_snapshot.h"

// The assistant's answers: fixed texts chosen by rules, filled in with the live figures of one
// health snapshot. Nothing is learned, stored or fetched.
namespace morvantide::ui::vesk_answers {

// The first entry of every transcript.
QString greeting();
// The prefix of a question in the transcript: "You: ".
QString questionPrefix();

// The answer to `question` as typed, never empty: the knowledge base's entry when the question
// names a known item, and what an application's cache is when it names another place in the cache
// folder (~/.cache/NAME); else the first topic (storage, memory, processor, junk, security, battery)
// whose words the lower-cased question contains anywhere, with the snapshot's figures; else a
// text that lists the topics.
QString respond(const QString& question, const services::SystemHealthSnapshot& snapshot);

}  // namespace morvantide::ui::vesk_answers
