"""Every asset the game names, and the drawing that makes it. Paths are relative to
Resources/. The test in tests/assets keeps its own list of what the game needs; this
list says how each file is made."""
import effects
import outline
import pieces
import screens
import ui

# World pictures are drawn on 330 x 300 and shown 350 wide: the four stand about 326
# apart in their panel, so neighbours overlap a little (world 2 lies beneath).
WORLD_SCALE = 350 / 330.0
# The mascot on the loading logo, drawn on 96 x 112 and shown a quarter larger.
FIGURE_SCALE = 1.25

# Pictures that also get a high-density version, "name@2x.png" at twice the pixels each
# way, which the game loads where its frame enlarges what it draws (a phone's screen):
# the buttons, icons and world pictures, small and drawn enlarged, whose edges and words
# show it most. Backgrounds and panels are soft already and large; atlas and font pages
# keep one size (their frames are given in pixels). Each costs download, so the list is
# short and the files are palette PNGs.
HIGH_DENSITY = [
    "game/pause.png",
    "main/play.png",
    "main/rate.png", "main/more.png", "main/rank.png",
    "main/music1.png", "main/music2.png", "main/motion1.png", "main/motion2.png",
    "stage/previous.png",
    "stage/world1_1.png", "stage/world2_1.png", "stage/world2_2.png", "stage/world3_1.png",
    "stage/world3_2.png", "stage/world4_1.png", "stage/world4_2.png",
    "gameresult/menu1.png", "gameresult/menu2.png", "gameresult/retry1.png", "gameresult/retry2.png",
    "gameresult/resume1.png", "gameresult/resume2.png", "gameresult/resume3.png",
]
HIGH_DENSITY_SCALE = 2


class Scaled:
    """A drawing shown at a scale of its own; render(2) draws it at twice that."""

    def __init__(self, drawing, scale):
        self.drawing = drawing
        self.scale = scale

    def render(self, scale=1):
        return self.drawing.render(self.scale * scale)


# Plain images: path -> drawing (an Svg, or a PIL image for the pixel-drawn outline).
def images():
    out = {}
    # loading
    out["loading/bg.png"] = lambda: ui.background("loading")
    out["loading/company_logo.png"] = screens.company_logo
    # main menu
    out["main/bg.jpg"] = lambda: ui.background("main")
    out["main/logo.png"] = screens.game_logo
    out["main/play.png"] = screens.play_button
    out["main/rate.png"] = lambda: ui.round_button(150, "yellow", ui.icon_star)
    out["main/more.png"] = lambda: ui.round_button(150, "blue", ui.icon_more)
    out["main/rank.png"] = lambda: ui.round_button(150, "orange", ui.icon_trophy)
    out["main/music1.png"] = lambda: ui.round_button(110, "purple", ui.icon_music)
    out["main/music2.png"] = lambda: ui.round_button(
        110, "grey", lambda s, x, y, r, d, dis: ui.icon_music(s, x, y, r, d, False, muted=True))
    # the motion switch: full movement, and the reduced one (no shake, short pop-ups)
    out["main/motion1.png"] = lambda: ui.round_button(110, "purple", ui.icon_motion)
    out["main/motion2.png"] = lambda: ui.round_button(
        110, "grey", lambda s, x, y, r, d, dis: ui.icon_motion(s, x, y, r, d, False, still=True))
    # world select and level list
    out["stage/bg.png"] = lambda: ui.background("stage")
    out["stage/previous.png"] = lambda: ui.pill_button(200, 100, "orange", "Back", ui.icon_back, font_size=44)
    out["stage/world1_1.png"] = lambda: Scaled(screens.world_picture(1), WORLD_SCALE)
    for n in (2, 3, 4):
        out["stage/world%d_1.png" % n] = (lambda n=n: Scaled(screens.world_picture(n), WORLD_SCALE))
        out["stage/world%d_2.png" % n] = (lambda n=n: Scaled(screens.world_picture(n, locked=True), WORLD_SCALE))
    out["stage/star_1.png"] = lambda: screens.star_icon(True)
    out["stage/star_2.png"] = lambda: screens.star_icon(False)
    out["stage/lock_bg.png"] = lambda: screens.level_card(True)
    out["stage/unlock_bg.png"] = lambda: screens.level_card(False)
    out["stage/new_level.png"] = screens.new_badge
    # play screen
    out["game/bg.jpg"] = lambda: ui.background("game")
    out["game/top_bg.png"] = screens.top_bar
    out["game/score_bg.png"] = screens.score_panel
    out["game/step_bg.png"] = screens.step_panel
    out["game/target_bg.png"] = screens.target_panel
    out["game/level_title.png"] = lambda: screens.small_title("Level", 100, 46, 36)
    out["game/pause.png"] = screens.pause_button
    out["game/select.png"] = pieces.selection_mark
    out["game/goal_tick.png"] = screens.goal_tick
    out["game/tutorial_hand.png"] = screens.tutorial_hand
    # cells
    out["grid/grid_1.png"] = lambda: pieces.plain_cell(False)
    out["grid/grid_2.png"] = lambda: pieces.plain_cell(True)
    for layers in (1, 2, 3):
        out["grid/grid%d.png" % (layers + 1)] = (lambda k=layers: pieces.layered_cell(k))
        out["grid/collect_map%d.png" % (layers + 1)] = (lambda k=layers: pieces.layered_cell(k, icon=True))
    out["grid/blank.png"] = pieces.blank
    out["grid/donuts.png"] = pieces.donut_overlay
    out["grid/collect_key.png"] = pieces.collect_key_icon
    for name, img in outline.all_pieces().items():
        out["grid/" + name] = (lambda img=img: img)
    # pause, goals, result pages and rate dialog
    out["gameresult/pause_mask.png"] = screens.mask
    out["gameresult/pause_bg.png"] = screens.pause_panel
    for name, colour, icon in (("menu", "blue", ui.icon_menu), ("retry", "orange", ui.icon_retry),
                               ("resume", "green", ui.icon_play)):
        out["gameresult/%s1.png" % name] = (lambda c=colour, i=icon: ui.round_button(150, c, i))
        out["gameresult/%s2.png" % name] = (lambda c=colour, i=icon: ui.round_button(150, c, i, "pressed"))
    out["gameresult/resume3.png"] = lambda: ui.round_button(150, "green", ui.icon_play, "disabled")
    out["gameresult/goals_bg.png"] = screens.goals_panel
    out["gameresult/goals_rule_point.png"] = lambda: screens.rule_point("pink")
    out["gameresult/goals_rule1_title.png"] = lambda: screens.rule_title("Reach these goals", "#ff4f9a")
    out["gameresult/goals_rule2_title.png"] = lambda: screens.rule_title("within the moves given", "#ff4f9a")
    out["gameresult/fail_bg.png"] = screens.fail_panel
    out["gameresult/fail_forbid.png"] = screens.fail_forbid
    out["gameresult/rule_point.png"] = lambda: screens.rule_point("blue")
    out["gameresult/rule1_title.png"] = lambda: screens.rule_title("This level asked for", "#7a55e8")
    out["gameresult/rule2_title.png"] = lambda: screens.rule_title("Give it another go!", "#7a55e8")
    out["gameresult/success_bg.png"] = screens.success_panel
    out["gameresult/level_title.png"] = lambda: screens.small_title("Level", 120, 56, 46)
    out["gameresult/star_panel.png"] = screens.star_panel
    out["gameresult/rate_thumbs.png"] = screens.rate_thumbs
    out["gameresult/star1.png"] = lambda: screens.big_star(False)
    out["gameresult/star2.png"] = lambda: screens.big_star(True)
    # The best score is drawn centred at 1.3 of this image's width: the word ends early so
    # the number has room after it.
    out["gameresult/bestscore_title.png"] = lambda: screens.small_title("Best", 160, 48, 38, right=112)
    out["gameresult/rate_dialog.png"] = screens.rate_dialog
    out["gameresult/rate_close.png"] = lambda: ui.round_button(80, "red", ui.icon_close)
    out["gameresult/rate_btn.png"] = lambda: ui.pill_button(260, 100, "green", "Rate now", font_size=42)
    return out


# Atlases: plist path -> list of (frame name, drawing).
def atlases():
    out = {}
    candy = []
    for i in range(6):
        candy.append(("candy%d.png" % (i + 1), (lambda i=i: pieces.candy(i))))
    for i in range(6):
        candy.append(("candy%d_key.png" % (i + 1), (lambda i=i: pieces.candy(i, with_key=True))))
    for i in range(3):
        candy.append(("cake%d.png" % (i + 1), (lambda i=i: pieces.cake(i))))
    out["game/candy.plist"] = candy
    out["game/candy_effect.plist"] = [("candy_effect%d.png" % f, (lambda f=f: effects.candy_pop(f)))
                                      for f in range(1, effects.POP_FRAMES + 1)]
    out["game/lightning_effect.plist"] = [("lightning_effect%d.png" % f, (lambda f=f: effects.lightning(f)))
                                          for f in range(1, effects.BOLT_FRAMES + 1)]
    out["loading/logo_beam.plist"] = [("logo_beam%d.png" % f, (lambda f=f: screens.logo_beam(f)))
                                      for f in range(1, 15)]
    out["loading/logo_tovel_action.plist"] = [("logo_tovel_action%d.png" % f,
                                               (lambda f=f: screens.logo_figure(f).render(FIGURE_SCALE))) for f in range(1, 4)]
    return out
