# Puts the boss picture of assets/art into the icon's tile: cmake -DBOSS= -DTEMPLATE= -DOUT= -P
cmake_minimum_required(VERSION 3.25)
file(READ ${BOSS} boss)
# The picture's own outer element becomes a nested one, placed and sized inside the tile.
string(REGEX REPLACE "<svg [^>]*viewBox=\"([^\"]*)\"[^>]*>"
       "<svg x=\"14\" y=\"12\" width=\"100\" height=\"100\" viewBox=\"\\1\">" boss "${boss}")
file(READ ${TEMPLATE} icon)
string(REPLACE "<!-- boss -->" "${boss}" icon "${icon}")
file(WRITE ${OUT} "${icon}")
