"""The bitmap fonts: one style per place a number is shown. Sizes are pixel sizes of
the face; outline and shadow add to them."""
from style import NUMBER_FONT_FILE, TITLE_FONT, TITLE_FONT_FILE

FACE = "M PLUS 1 Black"


def _style(size, top, bottom, stroke, outline, shadow, spacing=0, **more):
    return dict(dict(file=NUMBER_FONT_FILE, face=FACE, size=size, top=top, bottom=bottom, stroke=stroke,
                     outline=outline, shadow=shadow, spacing=spacing), **more)


LETTERS = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
WORDS = LETTERS + " !'.,:-+/0123456789"


FONTS = {
    # Moves (big, in the round badge) and score on the play screen's top bar.
    "game/step_num.fnt": _style(50, (255, 255, 255), (255, 226, 90), (122, 14, 66), 5, 3),
    # Goal counts at an icon's lower right: small, white on a dark ring.
    "game/order_num.fnt": _style(28, (255, 255, 255), (205, 240, 255), (22, 30, 110), 4, 2),
    # "1-5" beside the play screen's level title.
    "game/level_num.fnt": _style(38, (255, 255, 255), (255, 205, 232), (122, 14, 66), 5, 3),
    # "12/90" under a world's star.
    "stage/star_num.fnt": _style(32, (255, 252, 224), (255, 200, 30), (100, 50, 0), 4, 2),
    # Level numbers on the list's cards: grey when locked, sunny when open.
    "stage/levellock_num.fnt": _style(52, (245, 243, 250), (180, 174, 200), (80, 72, 110), 5, 3),
    "stage/levelunlock_num.fnt": _style(52, (255, 255, 255), (255, 238, 120), (150, 60, 0), 5, 3),
    # Score on the win page, its level title and the best score on the list cards.
    "gameresult/score_num.fnt": _style(46, (255, 255, 255), (255, 210, 40), (176, 40, 100), 5, 3),
    # Best score on the win page.
    "gameresult/bestscore_num.fnt": _style(32, (255, 255, 255), (180, 228, 255), (26, 70, 154), 4, 2),
    # "+300" rising from a cleared line.
    "game/popup_num.fnt": _style(34, (255, 255, 255), (255, 236, 140), (150, 30, 90), 4, 2),
    # Praise over the board after a good move, in the title face.
    "game/praise.fnt": _style(76, (255, 255, 255), (255, 150, 210), (120, 10, 80), 7, 4, charset=WORDS,
                              file=TITLE_FONT_FILE, face=TITLE_FONT),
    # A first-time tip on a level's goals page.
    "gameresult/tip.fnt": _style(26, (255, 255, 255), (235, 225, 255), (90, 40, 150), 4, 2, -5, charset=WORDS),
}
