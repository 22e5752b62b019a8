/*
 * Keeps a two-way link: each subject lists its receivers and each receiver lists its subjects.
 * Adding and removing update both lists, so either side can be destroyed first without leaving a
 * dangling pointer.
 */
#include "ui/skin_observer.h"

namespace tr527::ui {

ObserverImpl::~ObserverImpl() {
  for (ReceiverImpl* r : std::as_const(receivers_)) r->subjects_.removeAll(this);
}

void ObserverImpl::AddReceiver(ReceiverImpl* receiver) {
  if (!receiver || receivers_.contains(receiver)) return;
  receivers_.append(receiver);
  if (!receiver->subjects_.contains(this)) receiver->subjects_.append(this);
}

void ObserverImpl::RemoveReceiver(ReceiverImpl* receiver) {
  if (!receiver) return;
  receivers_.removeAll(receiver);
  receiver->subjects_.removeAll(this);
}

void ObserverImpl::Broadcast(SkinChangedParam param) {
  // The list is copied because Receive may add or remove receivers; receivers removed meanwhile
  // are skipped.
  const QList<ReceiverImpl*> now = receivers_;
  for (ReceiverImpl* r : now) {
    if (receivers_.contains(r)) r->Receive(param);
  }
}

ObserverImpl& SkinSubject() {
  static ObserverImpl subject;
  return subject;
}

ReceiverImpl::~ReceiverImpl() { RemoveObserver(); }

void ReceiverImpl::AddObserver(ObserverImpl* subject) {
  if (subject) subject->AddReceiver(this);
}

void ReceiverImpl::RemoveObserver() {
  const QList<ObserverImpl*> subjects = subjects_;
  for (ObserverImpl* s : subjects) s->RemoveReceiver(this);
}

}  // namespace tr527::ui
