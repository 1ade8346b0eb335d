#pragma once

#include <QDialog>
#include <QString>

#include <memory>

namespace quorvel {

class Ui_VocalBgmSeparateDialog;

// The settings of a vocal/accompaniment separation: output format and folder.
// "确认" stores the folder and hands both to the caller through
// postSettingResult; the dialog starts no job itself. Frameless, deleted when closed.
class VocalBgmSeparateDialog : public QDialog {
    Q_OBJECT
public:
    explicit VocalBgmSeparateDialog(QWidget* parent);
    ~VocalBgmSeparateDialog() override;

    QString folder() const;

signals:
    void postSettingResult(QString savePath, QString format);

public slots:
    void onPost();
    void onCancel();

private:
    void ChooseFolder();

    std::unique_ptr<Ui_VocalBgmSeparateDialog> ui_;
};

}  // namespace quorvel
