// The dialogs a test brings up, answered in turn: each dialog the modal
// runner runs (a message box or message dialog inside another dialog too)
// goes to the next step, and a dialog with no step left is cancelled. The
// class of every dialog and the text of every message are kept.
#pragma once

#include <QDialog>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

class DialogSteps {
 public:
  using Step = std::function<void(QDialog*)>;

  explicit DialogSteps(std::vector<Step> steps = {});
  ~DialogSteps();
  DialogSteps(const DialogSteps&) = delete;
  DialogSteps& operator=(const DialogSteps&) = delete;

  void Add(Step step) { steps_.push_back(std::move(step)); }
  size_t Left() const { return steps_.size() - next_; }

  std::vector<std::string> classes;  // every dialog run, in order
  std::vector<std::string> texts;    // the text of every message dialog and box, in order

 private:
  std::vector<Step> steps_;
  size_t next_ = 0;
};

/* A step that presses the dialog's button of the id (click). */
DialogSteps::Step Press(int id);

/* A step that presses nothing and closes the dialog with reject. */
DialogSteps::Step Cancel();
