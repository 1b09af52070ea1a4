// Reads arbitrary bytes as a preferences file into a default record: no
// read may pass the data, and whatever is read leaves every field within
// its range once derived, ready to be written again.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/base/engine_memory.h"
#include "core/prefs/prefs.h"
#include "core/storage/record_stream.h"
#include "fuzz/fuzz_stream_input.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StreamHandle stream = OpenFuzzInputStream(data, size);
  if (stream == 0) return 0;
  PrefsRecord record;
  SetPrefsDefaults(&record);
  CustomColorTable* colours = nullptr;
  ReadPrefsStream(stream, &record, &colours);
  StreamDiscard(stream);
  DerivePrefs(&record);

  const DocumentPrefs& d = record.document;
  Check(d.traceFading >= -kMaxTraceFading && d.traceFading <= kMaxTraceFading);
  for (int32_t p : d.precisions) Check(p >= 0 && p <= kMaxPrecision);
  Check(d.distanceUnit >= 0 && d.distanceUnit < 3 && d.angleUnit >= 0 && d.angleUnit < 3);
  Check(record.screenResolution >= kMinResolution && record.screenResolution <= kMaxResolution);
  Check(std::isfinite(record.motionSpeed) && record.motionSpeed > 0);
  Check(record.maxLocusSamples >= kMinSamples);
  Check(record.newLocusSamples >= kMinSamples && record.newLocusSamples <= record.maxLocusSamples);
  Check(record.newPlotSamples >= kMinSamples && record.newPlotSamples <= record.maxLocusSamples);
  Check(record.oversampling >= 1 && record.pictureEnlargement >= 1);
  Check(std::memchr(record.symbolFont, 0, sizeof record.symbolFont) != nullptr);
  for (const TextStyle& s : record.defaultStyles) Check(s.size >= 1 && s.font >= 1);
  Check(!colours || (colours->count >= 1 && colours->count <= kCustomColourCount));
  EngineFree(colours);

  // What was read writes again.
  int32_t length = 0;
  uint8_t* stored = PrefsStoredForm(&record, &length);
  Check(stored != nullptr && length > 8);
  EngineFree(stored);
  return 0;
}
