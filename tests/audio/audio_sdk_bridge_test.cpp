// Endpoint choice, feature answers and what is never sent.
#include "audio/audio_sdk_bridge.h"

#include <gtest/gtest.h>

#include "fake_conf_lib.h"

namespace tr527::audio {
namespace {

using test::FakeConfLib;

// Going by the cases, a parsed answer yields pieces 0, 4 and 6 of a comma-separated list:
// "131072,9,9,9,4,9,6,7" gives {131072, 4, 6}, and the extra eighth piece is ignored. An answer
// that leaves fewer than seven pieces, such as one with an empty piece or an empty string, gives
// no value.
TEST(AudioSdkBridge, SupportFeaturePieces) {
  struct Case {
    std::wstring answer;
    bool parsed;
    std::array<int32_t, 3> values;
  };
  for (const Case& c :
       {Case{L"1,0,0,0,2,0,3", true, {1, 2, 3}},
        Case{L"1,,0,0,2,0,3", false, {}},  // the empty piece is dropped: six
        Case{L"131072,9,9,9,4,9,6,7", true, {131072, 4, 6}}, Case{L"", false, {}}}) {
    // Each wide character is narrowed one by one, which is enough for these ASCII answers.
    SCOPED_TRACE(std::string(c.answer.begin(), c.answer.end()));
    const auto got = ParseSupportFeature(c.answer);
    ASSERT_EQ(got.has_value(), c.parsed);
    if (c.parsed) {
      EXPECT_EQ(*got, c.values);
    }
  }
}

// One endpoint-selection case: the lists the fake offers, and the expected w0 of the chosen render
// and capture endpoints plus the render type.
struct Selection {
  std::vector<EndpointDescription> renders;
  std::vector<EndpointDescription> captures;
  uint32_t renderId;  // w0 of the chosen render endpoint; 0 with type 0 = none
  uint32_t renderType;
  uint32_t captureId;
};

TEST(AudioSdkBridge, EndpointSelection) {
  const Selection cases[] = {
      {{{{7, 4, 0, 1}}, {{8, 12, 0, 1}}}, {{{9, 2, 0, 0}}}, 8, 12, 9},  // 12 before 4
      {{{{7, 1, 0, 0}}, {{8, 7, 0, 1}}}, {{{9, 3, 0, 1}}, {{10, 2, 0, 0}}}, 8, 7, 10},
      {{{{7, 4, 0, 0}}}, {}, 0, 0, 0},  // nothing qualifies
  };
  for (const Selection& c : cases) {
    auto lib = std::make_unique<FakeConfLib>();
    lib->renders = c.renders;
    lib->captures = c.captures;
    // The factory hands the fake over on its call; a fresh fake is built for every case.
    AudioSdkBridge bridge([&] { return std::move(lib); }, nullptr);
    ASSERT_EQ(bridge.LoadAudioLibrary(), 1);
    bridge.SelectAudioEndpoints();
    EXPECT_EQ(bridge.render.description.w[0], c.renderId);
    EXPECT_EQ(bridge.render.Type(), c.renderType);
    EXPECT_EQ(bridge.capture.description.w[0], c.captureId);
  }
}

TEST(AudioSdkBridge, ShortFeatureAnswerIsToldAndKeepsTheValues) {
  auto owned = std::make_unique<FakeConfLib>();
  // The raw pointer stays usable after the fake is moved into the bridge, since the bridge keeps
  // it alive.
  FakeConfLib* lib = owned.get();
  lib->values[{2, L"GetSupportFeature"}] = L"1,,0,0,2,0,3";
  lib->values[{1, L"GetSupportFeature"}] = L"5,0,0,0,6,0,7";
  std::vector<std::string> messages;
  AudioSdkBridge bridge([&] { return std::move(owned); },
                        [&](const std::string& m) { messages.push_back(m); });
  bridge.LoadAudioLibrary();
  bridge.SelectAudioEndpoints();
  // The malformed capture answer yields exactly this one message, while the render answer is still
  // used: 5,0,0,0,6,0,7 gives feature0 5 and feature2 7.
  EXPECT_EQ(messages, std::vector<std::string>{"UpdateAPOAvailable failed!"});
  EXPECT_EQ(bridge.capture.feature0, 0);
  EXPECT_EQ(bridge.render.feature0, 5);
  EXPECT_EQ(bridge.render.feature2, 7);
}

// Without a qualifying render endpoint the render properties are not sent at all.
TEST(AudioSdkBridge, AbsentEndpointIsNotSent) {
  auto owned = std::make_unique<FakeConfLib>();
  FakeConfLib* lib = owned.get();
  // The only render endpoint has w1 = 1 but w0 = 0 and w3 = 0, and the selection leaves the render
  // endpoint empty.
  lib->renders = {{{0, 1, 0, 0}}};
  AudioSdkBridge bridge([&] { return std::move(owned); }, nullptr);
  bridge.LoadAudioLibrary();
  bridge.SelectAudioEndpoints();
  EXPECT_FALSE(bridge.WriteInt(bridge.render, L"Enable_EQ_GFX", 1));
  EXPECT_FALSE(bridge.Read(bridge.render, L"EQ_Slider1"));
  EXPECT_TRUE(lib->writes.empty());
  // Any read that reached the library must carry a nonzero endpoint type, so none went to the
  // empty render endpoint.
  for (const auto& [type, name] : lib->reads)
    EXPECT_NE(type, 0u) << std::string(name.begin(), name.end());
}

}  // namespace
}  // namespace tr527::audio
