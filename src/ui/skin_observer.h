#pragma once
// The background choice, announced one-to-many: windows that show the background are
// receivers of the one subject; the skin panel broadcasts each choice to all of them.

#include <QColor>
#include <QList>
#include <QString>

namespace tr527::ui {

struct SkinChangedParam {
  bool isColour = false;
  QRgb colour = 0;  // 0xAARRGGBB, meaningful when isColour
  QString image;    // skin-relative name or absolute path, meaningful when !isColour

  static SkinChangedParam Picture(const QString& image) { return {false, 0, image}; }
  static SkinChangedParam Colour(QRgb colour) { return {true, colour, {}}; }
  bool operator==(const SkinChangedParam&) const = default;
};

// The picture every window starts with, and a reset returns to.
inline constexpr const char* kDefaultSkinImage = "common/background.png";

class ReceiverImpl;

class ObserverImpl {
 public:
  ObserverImpl() = default;
  ObserverImpl(const ObserverImpl&) = delete;
  ObserverImpl& operator=(const ObserverImpl&) = delete;
  // Receivers still registered forget this subject.
  ~ObserverImpl();

  void AddReceiver(ReceiverImpl* receiver);
  void RemoveReceiver(ReceiverImpl* receiver);
  // Every receiver once, each with its own copy; a receiver may leave (or a new one come)
  // during the broadcast.
  void Broadcast(SkinChangedParam param);
  int ReceiverCount() const { return static_cast<int>(receivers_.size()); }

 private:
  QList<ReceiverImpl*> receivers_;
};

// The process's subject: created on first use, kept until exit. UI thread only.
ObserverImpl& SkinSubject();

class ReceiverImpl {
 public:
  ReceiverImpl() = default;
  ReceiverImpl(const ReceiverImpl&) = delete;
  ReceiverImpl& operator=(const ReceiverImpl&) = delete;
  virtual ~ReceiverImpl();

  void AddObserver(ObserverImpl* subject);
  // Leaves every subject it was added to.
  void RemoveObserver();
  virtual void Receive(SkinChangedParam param) = 0;

 private:
  friend class ObserverImpl;
  QList<ObserverImpl*> subjects_;
};

}  // namespace tr527::ui
