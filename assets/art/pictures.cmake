bonko_art(Loading.bmp loading.svg 72 12 pal8)
