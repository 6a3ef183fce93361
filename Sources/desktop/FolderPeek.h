#pragma once
namespace tovrika {

// Peeks into desktop folders on hover or click.
class FolderPeek {
public:
    static FolderPeek& shared();
    void start() { running_ = true; }
    void stop() { running_ = false; }
    bool isRunning() const { return running_; }

private:
    bool running_ = false;
};

} // namespace tovrika
