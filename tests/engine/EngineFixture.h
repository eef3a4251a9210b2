#pragma once
// Shared set-up of the engine suite: a fresh Director for every case, headless
// (no renderer unless a case sets one), with helpers to run virtual time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/EngineGlobals.h"
#include "RecordingRenderer.h"
#include "engine/Renderer.h"

namespace enginetest {

class EngineTest : public ::testing::Test {
protected:
    // A fresh Director before each case (a fixture's members may have installed assets
    // already); every engine global back as at launch after it.
    void SetUp() override {
        engine::Director::reset();
        engine::setLogSink([this](const std::string& line) { logLines.push_back(line); });
    }
    void TearDown() override {
        engine::resetEngineGlobals();
        engine::setLogSink(nullptr);
    }

    engine::Director* director() const { return engine::Director::getInstance(); }

    // A running scene to put nodes into.
    engine::Scene* runScene() {
        engine::Scene* s = engine::Scene::create();
        director()->runWithScene(s);
        return s;
    }

    // Ticks of `dt` until at least `seconds` have passed; calls `afterTick` after each.
    void advance(double seconds, float dt, const std::function<void()>& afterTick = {}) {
        double target = director()->getTotalTime() + seconds;
        while (director()->getTotalTime() < target - 1e-9) {
            director()->tick(dt);
            if (afterTick) afterTick();
        }
    }

    void tick(float dt = 1.f / 30.f) { director()->tick(dt); }

    bool noted(const std::string& entry) const {
        return std::find(journal.begin(), journal.end(), entry) != journal.end();
    }

    std::vector<std::string> logLines;
    // Life-cycle notes of the probes below; a member, so it outlives the scenes that
    // the tear-down frees.
    std::vector<std::string> journal;
};

// A node that notes its life-cycle calls and its destruction.
class ProbeNode : public engine::Node {
public:
    static ProbeNode* create(std::vector<std::string>* journal, const std::string& name) {
        auto* n = new ProbeNode();
        n->journal_ = journal;
        n->name_ = name;
        n->init();
        n->autorelease();
        return n;
    }
    void onEnter() override {
        note("enter");
        Node::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        note("entered");
        Node::onEnterTransitionDidFinish();
    }
    void onExit() override {
        note("exit");
        Node::onExit();
    }
    void draw(engine::Renderer*, const engine::AffineTransform&, const engine::DrawState& state) override {
        note("draw");
        lastDrawOpacity = state.opacity;
    }
    uint8_t lastDrawOpacity = 0;

protected:
    ~ProbeNode() override { note("gone"); }

private:
    void note(const std::string& what) {
        if (journal_) journal_->push_back(name_ + ":" + what);
    }
    std::vector<std::string>* journal_ = nullptr;
    std::string name_;
};

// A scene that notes its life-cycle calls.
class ProbeScene : public engine::Scene {
public:
    static ProbeScene* create(std::vector<std::string>* journal, const std::string& name) {
        auto* s = new ProbeScene();
        s->journal_ = journal;
        s->name_ = name;
        s->init();
        s->autorelease();
        if (journal) journal->push_back(name + ":built");
        return s;
    }
    void onEnter() override {
        note("enter");
        Scene::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        note("entered");
        Scene::onEnterTransitionDidFinish();
    }
    void onExit() override {
        note("exit");
        Scene::onExit();
    }

protected:
    ~ProbeScene() override { note("gone"); }

private:
    void note(const std::string& what) {
        if (journal_) journal_->push_back(name_ + ":" + what);
    }
    std::vector<std::string>* journal_ = nullptr;
    std::string name_;
};

// Records what the core asks a drawing backend to do.
using RecordingRenderer = harness::RecordingRenderer;

}  // namespace enginetest
