#pragma once

#include <QString>

#include <optional>

#include "services/health/hardware_status_reader.h"
#include "services/health/security_status_reader.h"
#include "services/health/system_health_snapshot.h"

// The assistant's answers: fixed texts chosen by rules, filled in with the live figures of one
// health snapshot. Nothing is learned, stored or fetched.
namespace morvantide::ui::vesk_answers {

// The first entry of every transcript.
QString greeting();
// The prefix of a question in the transcript: "You: ".
QString questionPrefix();

// What a question's answer is read from besides the health snapshot: the security reader for
// disk encryption and the firewall, the disk's own reading for its health.
enum class Reading { none, security, disk };

// The readings that answer a question, as far as they were made.
struct Readings {
  std::optional<services::SecurityStatusReader::Status> security;
  std::optional<services::HardwareStatusReader::DiskHealth> disk;
};

// The reading that `question` needs before respond can answer it: that of its topic, none for an
// entry of the knowledge base or a topic of the snapshot.
Reading readingFor(const QString& question);

// What the transcript shows while that reading is made.
QString readingText(Reading reading);

// The answer to `question` as typed, never empty: the knowledge base's entry when the question
// names a known item, and what an application's cache is when it names another place in the cache
// folder (~/.cache/NAME); else the first topic (disk encryption, the firewall and the disk's
// health from `readings`, then storage, memory, processor, junk, security and battery from the
// snapshot) whose words the lower-cased question contains anywhere; else a text that lists the
// topics. A topic whose reading is missing is answered as one that could not be read.
QString respond(const QString& question, const services::SystemHealthSnapshot& snapshot,
                const Readings& readings = {});

}  // namespace morvantide::ui::vesk_answers
