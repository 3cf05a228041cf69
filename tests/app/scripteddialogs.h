#pragma once

#include <gtest/gtest.h>

#include <QDialog>

#include <deque>
#include <functional>
#include <vector>

#include "userdialogs.h"

// Answers the window's message boxes and file dialogs from a script and records what was asked.
// A question or dialog without a scripted answer fails the test and is cancelled.
class ScriptedDialogs final : public UserDialogs {
public:
  struct Message {
    QMessageBox::Icon icon;
    QString text;
    QMessageBox::StandardButtons buttons;
  };

  ScriptedDialogs() = default;
  Q_DISABLE_COPY_MOVE(ScriptedDialogs)

  std::deque<QMessageBox::StandardButton> answers;  // for boxes with a choice
  std::deque<QString> files;                        // chosen paths; an empty text cancels
  std::deque<QStringList> fileLists;                // chosen files of multi-file dialogs; none cancels
  std::deque<QString> folders;                      // chosen folders; an empty text cancels
  std::vector<Message> messages;
  std::vector<FileDialogRequest> fileRequests;
  std::vector<QString> openedDocuments;
  bool documentViewerFound = true;  // what openDocument answers
  std::function<void(QDialog &)> onModal;
  // Called for every message box as it is shown, before it is answered.
  std::function<void(const Message &)> onMessage;
  int modalRuns = 0;

  QMessageBox::StandardButton message(QWidget *, QMessageBox::Icon icon, const QString &text,
                                      QMessageBox::StandardButtons buttons) override {
    messages.push_back({icon, text, buttons});
    if (onMessage) onMessage(messages.back());
    if (buttons == QMessageBox::Ok) return QMessageBox::Ok;
    if (answers.empty()) {
      ADD_FAILURE() << "unexpected question: " << text.toStdString();
      return QMessageBox::Cancel;
    }
    const QMessageBox::StandardButton answer = answers.front();
    answers.pop_front();
    return answer;
  }

  QString openFileName(QWidget *, const FileDialogRequest &request) override { return nextFile(request); }
  QString saveFileName(QWidget *, const FileDialogRequest &request) override { return nextFile(request); }

  QStringList openFileNames(QWidget *, const FileDialogRequest &request) override {
    fileRequests.push_back(request);
    if (fileLists.empty()) {
      ADD_FAILURE() << "unexpected file dialog: " << request.caption.toStdString();
      return {};
    }
    QStringList chosen = fileLists.front();
    fileLists.pop_front();
    return chosen;
  }

  QString existingDirectory(QWidget *, const FileDialogRequest &request) override {
    fileRequests.push_back(request);
    if (folders.empty()) {
      ADD_FAILURE() << "unexpected folder dialog: " << request.caption.toStdString();
      return {};
    }
    const QString folder = folders.front();
    folders.pop_front();
    return folder;
  }

  void runModal(QDialog &dialog) override {
    ++modalRuns;
    if (onModal) onModal(dialog);
  }

  bool openDocument(const QString &path) override {
    openedDocuments.push_back(path);
    return documentViewerFound;
  }

  QString lastMessage() const { return messages.empty() ? QString() : messages.back().text; }

private:
  QString nextFile(const FileDialogRequest &request) {
    fileRequests.push_back(request);
    if (files.empty()) {
      ADD_FAILURE() << "unexpected file dialog: " << request.caption.toStdString();
      return {};
    }
    const QString path = files.front();
    files.pop_front();
    return path;
  }
};
