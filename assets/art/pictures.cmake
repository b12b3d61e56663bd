# Every member of Art.dat, in the order the game loads them: member, source, size, BMP kind, key.
# rgb24 for pictures with gradients, rle8 (8-bit palette, run-length coded) for flat colours, pal8
# (8-bit, uncompressed) for two small ones; the office is stored top-down. The key is the colour
# the game makes transparent for that picture (none: drawn opaque).
set(hit ".normal{display:none!important}.hit{display:inline!important}")

bonko_art(Loading.bmp loading.svg 72 12 pal8)
bonko_art(BonkoMeter.bmp meter.svg 200 20 rgb24 KEY green)

bonko_art(menu.bmp menu.svg 240 320 rgb24 USES boss.svg)
bonko_art(bonko.bmp office.svg 240 320 rgb24 TOP_DOWN)
foreach(who boss coworker hr ceo)
    set(normal ${who}.bmp)
    set(bonked ${who}bonko.bmp)
    if(who STREQUAL "boss")
        set(normal boss_gs.bmp)
        set(bonked bossbonko_gs.bmp)
    endif()
    bonko_art(${normal} ${who}.svg 70 70 rgb24 KEY green)
    bonko_art(${bonked} ${who}.svg 70 70 rgb24 KEY green STYLE ${hit})
endforeach()
bonko_art(minute12.bmp clock_minute.svg 60 60 rle8 KEY green SET angle=0)
bonko_art(minute3.bmp clock_minute.svg 60 60 rle8 KEY green SET angle=90)
bonko_art(minute6.bmp clock_minute.svg 60 60 rle8 KEY green SET angle=180)
bonko_art(minute9.bmp clock_minute.svg 60 60 rle8 KEY green SET angle=270)

set(angle 270)
foreach(hour 9 10 11 12 1 2 3 4 5)
    bonko_art(${hour}.bmp clock_hour.svg 60 60 rgb24 KEY white SET angle=${angle})
    math(EXPR angle "(${angle} + 30) % 360")
endforeach()
bonko_art(main.bmp splash.svg 240 320 rgb24 USES boss.svg ceo.svg coworker.svg hr.svg)
bonko_art(check.bmp check.svg 18 16 rle8 KEY black)
bonko_art(check2.bmp check.svg 18 16 rle8 KEY black)
bonko_art(monday.bmp weekday.svg 130 30 rle8 KEY green SET day=Monday size=25)
bonko_art(tuesday.bmp weekday.svg 130 30 rle8 KEY green SET day=Tuesday size=25)
bonko_art(wednesday.bmp weekday.svg 130 30 rle8 KEY green SET day=Wednesday size=21)
bonko_art(thursday.bmp weekday.svg 130 30 rle8 KEY green SET day=Thursday size=24)
bonko_art(friday.bmp weekday.svg 130 30 rle8 KEY green SET day=Friday size=25)

bonko_art(continue.bmp continue.svg 80 14 rle8 KEY green)
bonko_art(over_main_stars_8.bmp stars.svg 40 30 rle8 KEY green)
bonko_art(over_main_2xtext_8.bmp double.svg 40 30 rle8 KEY green)
bonko_art(char_main_bosstext_quitslacking_8.bmp bubble.svg 65 44 rle8 KEY green SET line1=Quit line2=slacking!)
bonko_art(char_main_bosstext_clickstart_8.bmp bubble.svg 65 44 rle8 KEY green SET line1=Click line2=Start!)
bonko_art(super.bmp super.svg 240 28 rle8 KEY green)
bonko_art(numbers.bmp digits.svg 120 14 rle8 KEY green)
bonko_art(yourfired.bmp fired.svg 228 56 rle8 KEY green)
bonko_art(timeexpired.bmp timeexpired.svg 212 56 rle8 KEY green)
bonko_art(offsymbol.bmp offsymbol.svg 21 21 rle8 KEY green)
bonko_art(calendar.bmp calendar.svg 144 112 rle8 KEY green)
bonko_art(BonusRound.bmp bonusround.svg 240 50 rle8 KEY green)
bonko_art(ceosmall.bmp ceosmall.svg 20 20 pal8 KEY green USES ceo.svg)

bonko_art(inst1.bmp instructions.svg 240 320 rgb24 KEY green)
bonko_art(inst2.bmp paragraph.svg 160 84 rle8 KEY green SET height=84 "title=THE BOSS"
    "l1=Bonk him to get the day's work" "l2=done: 100 points, and the work"
    "l3=meter shrinks. Empty it before" "l4=the clock strikes five!" "l5=Every quarter hour left over"
    "l6=pays 50 points." l7=)
bonko_art(inst3.bmp paragraph.svg 160 52 rle8 KEY green SET height=52 "title=THE COWORKER"
    "l1=Leave them alone! A bonk costs" "l2=200 points and puts work back" "l3=on the pile." l4= l5= l6= l7=)
bonko_art(inst4.bmp paragraph.svg 160 98 rle8 KEY green SET height=98 "title=HUMAN RESOURCES"
    "l1=Every bonk on HR pays 200" "l2=points, and HR can take more"
    "l3=than one. Three bonks on HR" "l4=give four seconds of DOUBLE" "l5=POINTS: make them count on"
    "l6=the boss!" l7=)
bonko_art(inst5.bmp paragraph.svg 160 38 rle8 KEY green SET height=38 "title=THE CEO: HANDS OFF!"
    "l1=A bonk costs you a promotion," "l2=or your job if you have none." l3= l4= l5= l6= l7=)
bonko_art(char_main_instr_boss_8.bmp portrait.svg 56 65 rle8 KEY green SET who=boss name=BOSS namesize=8.2 USES boss.svg)
bonko_art(char_main_instr_cowrkr_8.bmp portrait.svg 56 65 rle8 KEY green SET who=coworker name=COWORKER namesize=6.8
    USES coworker.svg)
bonko_art(char_main_instr_hr_8.bmp portrait.svg 56 65 rle8 KEY green SET who=hr name=HR namesize=8.2 USES hr.svg)
bonko_art(char_main_instr_ceo_8.bmp portrait.svg 56 65 rle8 KEY green SET who=ceo name=CEO namesize=8.2 USES ceo.svg)
bonko_art(credits.bmp credits.svg 240 1150 rle8 USES boss.svg)
