#pragma once
// Projects built through the build driver: elements with their parameters at grid places,
// the build setup, and the simulator program run against a shared block of its own.

#include "BuildFixture.h"
#include "ControllerBuild.h"
#include "compiler/BuildDriver.h"
#include "compiler/ProgramSections.h"
#include "platform/prompts/ScriptedPrompts.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <functional>

namespace testsupport {

// One parameter as stored: the address or constant text, the area ("#" a constant) and the
// operand type id.
struct Param {
    const char* value;
    const char* area;
    int oprid;
};

inline Param mi(const char* a) { return {a, "MI", 1}; }
inline Param mf(const char* a) { return {a, "MF", 2}; }
inline Param qp(const char* a) { return {a, "QP", 3}; }
inline Param ip(const char* a) { return {a, "IP", 4}; }
inline Param mb(const char* a) { return {a, "MB", 5}; }
inline Param timer(const char* a) { return {a, "TM", 7}; }
inline Param cn(const char* a) { return {a, "CN", 10}; }
inline Param cst(const char* v) { return {v, "#", 0}; }

class DriverFixture : public BuildTest {
protected:
    platform::ScriptedPrompts prompts;
    QTemporaryDir programFolder;

    // An element of kind `kid` in cell c of row k (of page `key`, the main page by default),
    // its parameters given in P order (P1, the highest KeyprmtId, first). Its KId.
    int element(int kid, int c, int k, const QList<Param>& params, int key = -1)
    {
        const int KId = dm->YeniKyt(key < 0 ? mainKey : key, 0, kid, cellX(c), cellY(k));
        db::Query rows(dm->D1,
                       QStringLiteral("SELECT KeyprmtId FROM KontakParList WHERE KeyKontId = ? ORDER BY KeyprmtId DESC"));
        rows.open({KId});
        EXPECT_EQ(rows.recordCount(), params.size()) << "kind " << kid;
        for (int i = 0; i < params.size() && i < rows.recordCount(); ++i)
            dm->DBParUpdate(KId, rows.rows()[i].value(QStringLiteral("KeyprmtId")).toInt(),
                            QString::fromUtf8(params[i].value), QString::fromUtf8(params[i].area), params[i].oprid);
        return KId;
    }
    compiler::BuildSetup setup(int revision = 0) { return buildSetup(product, programFolder.path(), revision); }
    compiler::BuildOutcome build(int kind, int revision, compiler::BuildErrorList* errors = nullptr)
    {
        return runBuild(*dm, prompts, setup(revision), kind, errors);
    }
    static QString describe(const compiler::BuildOutcome& r)
    {
        return r.messages.join(QLatin1Char('\n')) + QLatin1Char('\n') + r.programText.join(QLatin1Char('\n'));
    }
    QString text(int id) const { return dm->language.caption(core::TXT(id)); }
    QString simFile(const char* name) const { return QDir(product.compSimDir()).filePath(QString::fromUtf8(name)); }

    static bool haveArm() { return haveCrossCompiler(); }
    static bool haveGcc() { return !QStandardPaths::findExecutable(QStringLiteral("gcc")).isEmpty(); }
};

// The simulator program of a build, run against a shared block of its own; stopped through
// SB[101] when the object goes.
class RunningSimulator {
public:
    static constexpr int kBlock = 30720;
    static constexpr int kMI = 0x0000, kMF = 0x1000, kMB = 0x2000, kTM = 0x2400, kQP = 0x2680, kIP = 0x2A80,
                         kSB = 0x2E80, kSI = 0x2F00;

    // Maps a block of its own; `start` then runs the program on it. Values written before
    // the start are there at the program's first scan.
    RunningSimulator()
        : name_("/talo_sim_" + std::to_string(getpid()) + "_" + std::to_string(++serial()))
    {
        shm_unlink(name_.c_str());
        const int fd = shm_open(name_.c_str(), O_RDWR | O_CREAT, 0600);
        if (fd < 0)
            return;
        if (ftruncate(fd, kBlock) == 0) {
            void* b = mmap(nullptr, kBlock, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
            if (b != MAP_FAILED)
                block_ = static_cast<volatile unsigned char*>(b);
        }
        close(fd);
    }
    explicit RunningSimulator(const QString& program) : RunningSimulator() { start(program); }
    ~RunningSimulator()
    {
        stop();
        if (block_)
            munmap(const_cast<unsigned char*>(block_), kBlock);
        shm_unlink(name_.c_str());
    }
    // Starts the program on the block; true once it runs (SB[101] set).
    bool start(const QString& program)
    {
        if (!block_)
            return false;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VORN_SIM_SHMEM"), QString::fromStdString(name_));
        process_.setProcessEnvironment(env);
        process_.start(program, {});
        started_ = process_.waitForStarted(5000) && waitFor([this] { return block_[kSB + 101] == 1; }, 5000);
        return started_;
    }
    // Asks the program to end (SB[101] cleared); true when it ended by itself, else it is killed.
    bool stop()
    {
        if (process_.state() == QProcess::NotRunning)
            return true;
        if (block_)
            block_[kSB + 101] = 0;
        if (process_.waitForFinished(3000))
            return true;
        process_.kill();
        process_.waitForFinished(1000);
        return false;
    }
    bool mapped() const { return block_ != nullptr; }
    // The block as plain memory, for the tests that lay out values of their own.
    unsigned char* raw() const { return const_cast<unsigned char*>(block_); }
    bool started() const { return started_; }
    volatile unsigned char& byte(int at) { return block_[at]; }
    int32_t mi(int n) const
    {
        int32_t v;
        memcpy(&v, const_cast<unsigned char*>(block_) + kMI + 4 * n, 4);
        return v;
    }
    float mf(int n) const
    {
        float v;
        memcpy(&v, const_cast<unsigned char*>(block_) + kMF + 4 * n, 4);
        return v;
    }

private:
    static int& serial()
    {
        static int n = 0;
        return n;
    }
    std::string name_;
    volatile unsigned char* block_ = nullptr;
    QProcess process_;
    bool started_ = false;
};

} // namespace testsupport
