LOCUS       CUT   6 aa
ORIGIN
        1 mkvlaa
