/*
 * Gives tests a native script engine. BuildPayload packs a name-to-text map into payload bytes.
 * Each ScriptHarness constructor passes through the private one, which loads those bytes into
 * sources, points the engine's context state at them, and installs console, kv and areas. Console
 * output reaches lines through a lambda that captures this. Run and RunSource clear error before
 * evaluating, so Error describes only the latest call.
 */
#include "tests/runtime/ScriptHarness.h"

#include <lzma.h>

#include "packaging/PayloadFormat.h"
#include "runtime/core/Areas.h"
#include "runtime/core/Console.h"
#include "runtime/core/KvObject.h"

namespace kvtest {

namespace {

std::string Compress(const std::string& text) {
  // The buffer starts at lzma's worst-case bound for this input size, so one encode call fits, and
  // resize then trims it to the bytes written.
  std::string out(lzma_stream_buffer_bound(text.size()), '\0');
  std::size_t written = 0;
  lzma_easy_buffer_encode(6, LZMA_CHECK_CRC64, nullptr, reinterpret_cast<const std::uint8_t*>(text.data()),
                          text.size(), reinterpret_cast<std::uint8_t*>(out.data()), &written, out.size());
  out.resize(written);
  return out;
}

}  // namespace

// The layout of packaging/PayloadFormat.h: sources only.
std::string BuildPayload(const Sources& sources) {
  std::vector<std::string> streams;
  // Streams start after the header, three counts, and one entry header plus name per source. E.g.
  // sources "a.js" and "b.js" start at kHeaderSize + 3*kCountSize + 2*(kEntryHeaderSize + 4).
  std::uint32_t tables = kvpayload::kHeaderSize + 3 * kvpayload::kCountSize;
  for (const auto& [name, text] : sources) {
    streams.push_back(Compress(text));
    tables += kvpayload::kEntryHeaderSize + static_cast<std::uint32_t>(name.size());
  }
  std::string out;
  kvpayload::AppendHeader(out);
  kvpayload::PutU32(out, static_cast<std::uint32_t>(sources.size()));
  // Offsets are absolute in the payload: the first stream sits at tables, and each later one
  // follows the compressed size of the one before.
  std::uint32_t offset = tables;
  std::size_t i = 0;
  // A second pass over the same std::map gives the same name order, so streams[i] stays paired
  // with its entry.
  for (const auto& [name, text] : sources) {
    kvpayload::AppendEntry(out, offset, static_cast<std::uint32_t>(text.size()),
                           static_cast<std::uint32_t>(streams[i].size()), name);
    offset += static_cast<std::uint32_t>(streams[i++].size());
  }
  // The two remaining counts are written as zero, so those tables are empty.
  kvpayload::PutU32(out, 0);
  kvpayload::PutU32(out, 0);
  // Streams are appended in entry order, which matches the offsets written above.
  for (const std::string& stream : streams) out += stream;
  return out;
}

ScriptHarness::ScriptHarness(const Sources& files, kvrt::EngineLimits limits)
    : ScriptHarness(RawPayload{BuildPayload(files)}, limits) {}

ScriptHarness::ScriptHarness(RawPayload raw) : ScriptHarness(std::move(raw), kvrt::DefaultLimits()) {}

ScriptHarness::ScriptHarness(RawPayload raw, kvrt::EngineLimits limits)
    : payload(std::move(raw.bytes)), engine(std::make_unique<kvrt::Engine>(limits)) {
  std::string loadError;
  sources.Load(payload, loadError);
  kvrt::ContextState& state = engine->State();
  // The state keeps a pointer to the member sources; payload and sources are declared before
  // engine, so they are built before it and destroyed after it.
  state.sources = &sources;
  state.console = [this](std::string_view line) { lines.emplace_back(line); };
  JSContext* ctx = engine->Context();
  kvrt::InstallConsole(ctx);
  // kv is handed to InstallAreas, then this local reference is released.
  JSValue kv = kvrt::InstallKv(ctx);
  kvrt::InstallAreas(ctx, kv);
  JS_FreeValue(ctx, kv);
}

bool ScriptHarness::Run(const std::string& text) {
  error.clear();
  return engine->Evaluate("test.js", text, error);
}

kvrt::Engine::Outcome ScriptHarness::RunSource(const std::string& name) {
  error.clear();
  return engine->RunSource(name, error);
}

}  // namespace kvtest
