#pragma once

#include "platform/ui/Prompts.h"

namespace zv::ui {

// The handler the program runs with: real Qt message boxes, modal loops and file dialogs.
class ZV_PLATFORM_EXPORT QtPrompts : public PromptHandler
{
public:
    int message(const MessageRequest &request) override;
    int runModal(QDialog &dialog) override;
    QStringList chooseFiles(const FileRequest &request) override;
    void showModeless(QWidget &window) override;
    PrintRange choosePrint(const PrintRequest &request) override;
    void beep() override;
};

} // namespace zv::ui
