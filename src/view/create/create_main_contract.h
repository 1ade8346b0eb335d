/*
 * Separates the editor window from the logic that drives it. The presenter reports to the window
 * through ViewInterface, and the unsaved-edits mark is read and set through PresenterInterface.
 * The model types are only declared, since they appear here just behind shared pointers.
 */
#pragma once

#include <QList>
#include <QString>

#include <memory>

#include "view/common/base_presenter_interface.h"
#include "view/common/base_view_interface.h"

namespace quorvel {

class AudioPattern;
class Work;
struct TemplateWorkInfo;
struct UserWorkInfo;

// The editor window and its presenter.
namespace CreateMainContract {

class ViewInterface : public BaseViewInterface {
public:
    // Gets the whole list, already without the work that is open; AddRecentWork brings one further
    // entry under the same rule.
    virtual void SetRecentWorks(const QList<std::shared_ptr<UserWorkInfo>>& works) = 0;
    virtual void AddRecentWork(const std::shared_ptr<UserWorkInfo>& info) = 0;
    virtual void ShowWindow() = 0;
    virtual void OpenWorkSuccess(const std::shared_ptr<Work>& work) = 0;
    // Also called when the requested work is already the open one, so a failure does not mean that
    // no work is open.
    virtual void OpenWorkFail(const QString& tips) = 0;
    virtual void SaveWorkSuccess(bool is_save_as) = 0;
    virtual void SaveWorkFail(const QString& file_path, const QString& tips) = 0;
    virtual void SlOpenProgramWorkPath(const QString& path) = 0;
    virtual void MaxPianoArea() = 0;
    virtual void SetExampleWorks(const QList<std::shared_ptr<TemplateWorkInfo>>& works) = 0;
    virtual void AddA2MTask(const QString& audio_path, const std::shared_ptr<AudioPattern>& audio_pattern) = 0;
    virtual void AddWaveSplitTask(const QString& audio_path, const QString& name) = 0;
};

class PresenterInterface : public BasePresenterInterface {
public:
    using BasePresenterInterface::BasePresenterInterface;
    // The open work has edits that were not saved.
    virtual bool is_modified() const = 0;
    virtual void set_modified(bool modified) = 0;
};

}  // namespace CreateMainContract
}  // namespace quorvel
