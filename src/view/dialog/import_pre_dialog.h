#pragma once

#include <QDialog>

#include <memory>

namespace quorvel {

class Ui_ImportPreDialog;

// Asks what an import does with a track that already has content: clear it, or
// import into a new empty track. The two boxes are independent; the dialog only
// accepts (1) or rejects (0) and the caller reads the boxes.
class ImportPreDialog : public QDialog {
    Q_OBJECT
public:
    explicit ImportPreDialog(QWidget* parent = nullptr);
    ~ImportPreDialog() override;

public slots:
    void onPost();
    void onCancel();

private:
    std::unique_ptr<Ui_ImportPreDialog> ui_;
};

}  // namespace quorvel
