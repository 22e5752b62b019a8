/*
 * Shows and reads the voice changer controls of a layout handed in by SetContent. Every lookup
 * searches that layout by object name, so before SetContent, or when a name is absent, the control
 * changes do nothing and ReadVoiceChangerOn returns false. Changes made here block the buttons'
 * signals, so showing a state is never reported back as a user choice. ShowVoiceChangerOn also
 * enables or disables the voice options to match.
 */
#include "ui/controls/magic_control_ui.h"

#include <QAbstractButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace tr527 {

CMagicControlUI::CMagicControlUI(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
}

void CMagicControlUI::SetContent(QWidget* content) {
  if (!content) return;
  content_ = content;
  layout()->addWidget(content);
  // The note starts hidden; ShowVoiceChangerUnavailable can show it again.
  if (auto* note = Find<QWidget>(QStringLiteral("magic_unavailable_note"))) note->hide();
}

template <typename T>
T* CMagicControlUI::Find(const QString& name) const {
  return content_ ? content_->findChild<T*>(name) : nullptr;
}

void CMagicControlUI::SetChecked(QAbstractButton* b, bool on) {
  if (!b) return;
  const QSignalBlocker block(b);
  // An auto-exclusive button cannot be unchecked by setChecked(false) while it is the checked one,
  // so exclusivity is lifted for the change and then restored.
  const bool exclusive = b->autoExclusive();
  b->setAutoExclusive(false);
  b->setChecked(on);
  b->setAutoExclusive(exclusive);
}

void CMagicControlUI::ShowVoiceChangerOn(bool on) {
  SetChecked(Find<QAbstractButton>(QStringLiteral("magic_enable_option")), on);
  EnableVoices(on);
}

void CMagicControlUI::EnableVoices(bool on) {
  if (auto* w = Find<QWidget>(QStringLiteral("magic_option_layout"))) w->setEnabled(on);
}

bool CMagicControlUI::ReadVoiceChangerOn() const {
  auto* b = Find<QAbstractButton>(QStringLiteral("magic_enable_option"));
  return b && b->isChecked();
}

void CMagicControlUI::ShowVoice(int n) {
  for (int k = 1; k <= 4; ++k)
    SetChecked(Find<QAbstractButton>(QStringLiteral("magic_option_%1").arg(k)), false);
  // An out-of-range n, such as 0 or 5, leaves all four unchecked and records 0.
  if (n >= 1 && n <= 4) {
    SetChecked(Find<QAbstractButton>(QStringLiteral("magic_option_%1").arg(n)), true);
    voiceShown_ = n;
  } else {
    voiceShown_ = 0;
  }
}

void CMagicControlUI::ShowVoiceChangerUnavailable(bool unavailable) {
  if (auto* note = Find<QWidget>(QStringLiteral("magic_unavailable_note")))
    note->setVisible(unavailable);
  if (auto* body = Find<QWidget>(QStringLiteral("magic_body"))) body->setEnabled(!unavailable);
}

}  // namespace tr527
