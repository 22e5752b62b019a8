#pragma once
// "LightControl": the lighting page of a device page. It builds itself from
// "XML/CustomControlXML/LightControl.ui" and shows what the device gives it; the user's
// changes leave it as notifications that the main window hands to the lighting handlers.
// A control the layout lacks makes its operation do nothing (getters: -1 for lists, 0 for
// sliders and colour options, 0xFF000000 for palettes, "" for edits).

#include <QString>
#include <QWidget>
#include <cstdint>

#include "devices/light_page_view.h"

namespace tr527::ui {

class CColorPaletteUI;

class CLightControlUI : public QWidget, public LightPageView {
  Q_OBJECT
 public:
  static constexpr const char* kLayoutFile = "XML/CustomControlXML/LightControl.ui";

  explicit CLightControlUI(QWidget* parent = nullptr);
  // Whether the layout was found and loaded.
  bool Loaded() const { return loaded_; }

  // LightPageView.
  void SetPageDeviceKind(int kind) override { kind_ = kind; }
  void SetLightLibraries(const std::vector<std::string>& names, const std::vector<uint8_t>& visible,
                         int lightMax, int speedMax) override;
  void ShowLightSetting(const LightSetting& setting) override;
  void ShowAudioLightSetting(const AudioLightSetting& setting) override;
  void SelectGroup(int group) override;

  int PageDeviceKind() const { return kind_; }
  void SelectMode(int mode);
  int GetSelectedMode() const;
  int GetSelectedGroup() const;
  void SetBrightness(int v);
  int GetBrightness() const;
  void SetSpeed(int v);
  int GetSpeed() const;
  void SelectPresetColour(int z);
  int GetSelectedPresetColour() const;
  // Channel 0 red, 1 green, 2 blue.
  void SetColourText(int channel, const QString& text);
  QString GetColourText(int channel) const;
  void SetPaletteColour(uint32_t c);
  uint32_t GetPaletteColour() const;
  void ShowColourSample(uint32_t c);
  uint32_t GetColourSample() const;
  uint32_t GetColourOption(int n) const;
  void SetMultiColour(bool on);
  bool GetMultiColour() const;
  void SetDirection(int fx);
  void ShowSameMode(bool wanted);
  void SetSameModeAvailable(bool available);
  bool SameModeAvailable() const { return sameModeAvailable_; }
  void UpdateLayout(int kind, int mode);

  // The music controls read back (with `takeSample`, the sample's colour becomes the
  // edited colour); kept in the page.
  AudioLightSetting ReadAudioLightSetting(bool takeSample);
  const AudioLightSetting& AudioSetting() const { return audio_; }
  uint32_t GetAudioColourOption(int n) const;
  uint32_t GetAudioPaletteColour() const;
  QString GetAudioColourText(int channel) const;
  void ShowAudioColourSample(uint32_t c);

  // A colour shown on a button as its background (samples and preset buttons).
  static void SetButtonColour(QWidget* button, uint32_t c);
  static uint32_t ButtonColour(const QWidget* button);

 protected:
  // Narrow places (the mouse's settings column) stack the colour part under the effect part.
  void resizeEvent(QResizeEvent* event) override;

 private:
  template <typename T = QWidget>
  T* Find(const char* name) const;
  template <typename T = QWidget>
  T* Find(const QString& name) const;
  void SetShown(const char* name, bool shown);
  void SetEnabledPart(const char* name, bool enabled);
  void SetChecked(const char* name, bool on);
  void SetDirectionCaptions(const char* left, const char* right);

  bool loaded_ = false;
  int kind_ = 0;
  bool sameModeAvailable_ = false;
  AudioLightSetting audio_;
};

}  // namespace tr527::ui
