#pragma once
// --screenshot: waits (bounded) until the chosen device has arrived and its page with the
// chosen function tab is shown, then saves the window as a PNG.

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

namespace tr527 {

class CMainWnd;

class WindowScreenshot : public QObject {
  Q_OBJECT
 public:
  // `deviceKind` 0: the first device that arrives.
  WindowScreenshot(CMainWnd& window, QString file, int deviceKind, int tab, int timeoutMs);
  void Start();
  // The skin panel is opened and drawn over the window in the picture.
  void SetSkinPanel(bool open) { skinPanel_ = open; }
  // The music-style window is opened and pictured once it has shown the spectrum 2 s.
  void SetMusicWindow(bool open) { musicWindow_ = open; }
  // -2: no settings window; -1: open, pictured once its check ended; 3-8: the chosen updates
  // started, pictured once a row is in that state (a quarter downloaded for 4, the first
  // report of the updater for 6).
  void SetSettingsWindow(int state) { settingsState_ = state; }

 signals:
  // 0 when the file was written; 1 (after a message on stderr) otherwise.
  void finished(int code);

 private:
  void Poll();
  int ReadyEntry() const;
  bool SelectTab();
  void Finish(int code, const QString& problem = QString());

  CMainWnd& window_;
  QString file_;
  int deviceKind_;
  int tab_;
  int timeoutMs_;
  bool settled_ = false;
  bool skinPanel_ = false;
  bool musicWindow_ = false;
  bool musicRequested_ = false;
  QElapsedTimer musicClock_;
  int settingsState_ = -2;
  bool updatesStarted_ = false;
  bool SettingsReady();
  bool MusicWindowReady();
  QPointer<QWidget> panel_;
  QTimer poll_;
  QElapsedTimer clock_;
};

// Writes the window's picture to `file` (atomically); false with `error` set on failure.
// `popup`, when given, is drawn over the window where it lies.
bool SaveWindowPicture(QWidget& window, const QString& file, QString* error,
                       QWidget* popup = nullptr);

}  // namespace tr527
